#pragma once
// A loaded model: a compiled model folder (<Name>.mlmodelc holding model.mil,
// its weight file, metadata.json) parsed, checked and planned once, then run
// on the CPU. prediction() may be called from several threads at once on one
// Model: they share the plan and the weights, never their working buffers.
//
//   auto model = platform::ml::Model::load("/models/Encoder.mlmodelc");
//   platform::ml::DictionaryFeatureProvider in{{"x", platform::ml::MultiArray({1, 4}, MultiArrayDataType::Float32)}};
//   auto out = model->prediction(in);
//   auto y = *out->featureValue("y")->multiArrayValue();
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model_configuration.hpp"
#include "platform/ml/model_description.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/ml/multi_array.hpp"
#include "platform/ml/state.hpp"

namespace platform::ml {

struct PredictionOptions {
    // Arrays the model writes these outputs into, by output name; the returned
    // outputs are these arrays. Each must have the output's data type and
    // shape. A backing may also be passed as an input (a state updated in
    // place): every input is read before any backing is written.
    std::map<std::string, MultiArray> outputBackings;
};

class ExecutionPlan;
class KeptValues;

class Model {
public:
    // Loads the folder; throws ModelError naming the model and the place of
    // any fault (missing file, malformed text or weights, unsupported op,
    // inconsistent types or shapes).
    static std::shared_ptr<Model> load(const std::filesystem::path& folder, const ModelConfiguration& configuration = {});
    ~Model();

    // Compiles a model package (<Name>.mlpackage, or the model.mlmodel file in
    // one) into a new model folder (<Name>.mlmodelc) inside a fresh private
    // temporary folder and returns its path; the caller loads it and removes it
    // when done. The package is only read. Throws ModelError naming the
    // problem, with nothing left on disk.
    static std::filesystem::path compileModel(const std::filesystem::path& package);
    // Compiles the package, hands the compiled folder to `use` (which loads it)
    // and removes the compiled copy however `use` ends; returns what it returns.
    template <class Use>
    static auto withCompiledPackage(const std::filesystem::path& package, Use&& use) {
        struct RemoveCompiled {
            std::filesystem::path folder;
            ~RemoveCompiled() {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        };
        const std::filesystem::path compiled = compileModel(package);
        const RemoveCompiled removal{compiled.parent_path()};
        return use(compiled);
    }

    const ModelDescription& modelDescription() const { return description_; }
    const ModelConfiguration& configuration() const { return configuration_; }
    const std::string& name() const { return name_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::string& functionName() const { return functionName_; }

    std::shared_ptr<FeatureProvider> prediction(const FeatureProvider& input, const PredictionOptions& options = {}) const;
    // One batch through the one plan: an output per input, in input order. The inputs run in
    // turn; the first failure ends the batch with its error. Each input counts as a prediction.
    std::vector<std::shared_ptr<FeatureProvider>> predictions(const std::vector<const FeatureProvider*>& inputs) const;
    // For stateful models: the state is read and updated in place.
    std::shared_ptr<FeatureProvider> prediction(const FeatureProvider& input, State& state,
                                                const PredictionOptions& options = {}) const;

    // A fresh state for one stream of a stateful model, all zeros.
    std::unique_ptr<State> makeState() const;

    // Touches the mapped weights so the first prediction does not page them in.
    void prewarm() const;

    // Predictions asked of this model so far, failed ones included; tests read
    // it to check how often a pipeline runs a model.
    std::int64_t predictionCount() const { return predictionCount_.load(std::memory_order_relaxed); }
    // Parts of the model that predictions took from an earlier prediction
    // instead of running them, counted over all predictions so far (those of
    // one thread's predictions: ReuseTally).
    std::int64_t reusedRegionCount() const { return reusedRegionCount_.load(std::memory_order_relaxed); }
    // Bytes the model keeps between predictions for that, and the most it
    // may keep: 0.3 times its weight files, or three times what one
    // prediction keeps where that is more (see KeptValues for what it keeps).
    std::size_t keptBytes() const;
    std::size_t keptAllowanceBytes() const;
    // Bytes of the compressed weights whose products read them as stored,
    // with no dense copy (0 when every weight was folded dense).
    std::size_t packedWeightBytes() const;
    // The largest part of a prediction that could not be kept for want of
    // room (entryBytes 0 while everything found room), the bytes kept when it
    // came and the allowance: its next predictions compute that part again.
    struct KeptShortfall {
        std::size_t entryBytes = 0, keptBytes = 0, allowanceBytes = 0;
    };
    KeptShortfall keptShortfall() const;

private:
    Model() = default;
    std::shared_ptr<FeatureProvider> run(const FeatureProvider& input, State* state, const PredictionOptions& options) const;

    std::string name_;
    std::filesystem::path folder_;
    std::string functionName_;
    ModelConfiguration configuration_;
    ModelDescription description_;
    std::unique_ptr<ExecutionPlan> plan_;
    std::shared_ptr<KeptValues> kept_;  // null when nothing is kept; units of work open on a thread watch it
    mutable std::atomic<std::int64_t> predictionCount_{0};
    mutable std::atomic<std::int64_t> reusedRegionCount_{0};
};

}  // namespace platform::ml
