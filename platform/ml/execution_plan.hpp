#pragma once
// One function of a program, checked and laid out for execution: constants
// decoded and folded at load, every other statement a step with its argument
// slots resolved, the steps rewritten into fewer (plan_passes.hpp), and each
// slot released after its last reader so a prediction's peak memory stays
// near the largest live set. Regions of steps whose values depend only on
// constants and a few inputs are marked, so that a prediction can take their
// values from an earlier one (KeptValues). The plan is immutable after
// construction; every prediction has its own slots.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ml/blob_file.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/kept_values.hpp"
#include "platform/ml/op_context.hpp"
#include "platform/ml/packed_weight.hpp"
#include "platform/ml/plan_port.hpp"
#include "platform/ml/program.hpp"
#include "platform/ml/region_reuse.hpp"
#include "platform/ml/state.hpp"

namespace platform::ml {

class ExecutionPlan {
public:
    using Port = PlanPort;

    // Throws ModelError "<place>: <what>" (the caller adds the model's name). The weight
    // files are opened from `folder` here and never again: it need not outlive the constructor.
    ExecutionPlan(const Function& function, const std::filesystem::path& folder);

    // What one prediction gave: its outputs, and the regions it took from
    // kept values instead of running them.
    struct Result {
        std::shared_ptr<DictionaryFeatureProvider> outputs;
        int64_t reusedRegions = 0;
    };
    // outputTypes maps output names to the array type to return; backed
    // outputs are written into their backing, which is then returned. With
    // `kept`, regions whose inputs are unchanged take their kept values and
    // the others keep what they computed.
    Result run(const FeatureProvider& input, State* state, const std::map<std::string, MultiArrayDataType>& outputTypes,
               const std::map<std::string, MultiArray>& backings = {}, KeptValues* kept = nullptr) const;

    const std::vector<Port>& inputs() const { return inputs_; }
    const std::vector<Port>& states() const { return states_; }
    const std::vector<Port>& outputs() const { return outputs_; }
    const Regions& regions() const { return regions_; }
    // Bytes of the weight files the plan maps.
    size_t weightBytes() const;
    // Bytes of the packed weights its products read (PackedWeight::storedBytes).
    size_t packedBytes() const { return packedBytes_; }
    void prefetch() const;
    // Throws ModelError naming the weight file that changed on disk since it was
    // mapped; after a run, also one held open for writing (BlobFile::checkUnchanged).
    void checkWeightFiles(bool afterRun) const;

private:
    struct Value {
        ValueType type;
        int slot = -1;
        int stateIndex = -1;
        bool isConstant = false;
        Tensor constant;
        // A weight-decompression result not folded yet (while the plan is
        // made): products that read compressed weights take it packed,
        // anything else has it folded when it first reads it.
        const Statement* deferred = nullptr;
        std::shared_ptr<const PackedWeight> packed;
        bool packTried = false;
        bool feedsPacked = false;  // read only through a packed weight made from it
    };

    // Making the plan, in order: parameters, weight files, a step or a
    // folded constant per statement, the passes (plan_passes.hpp), outputs,
    // releases, regions.
    void declareParameters(const Function& function);
    void openWeightFiles(const Function& function);
    void addStatement(const Statement& statement);
    // The statement's step with its arguments resolved; `constant` tells
    // whether every argument is a constant.
    Step stepFor(const Statement& statement, const std::string& place, bool& constant);
    // Defers a decompression statement whose arguments are all constants.
    bool defer(const Statement& statement, const std::string& place);
    // Folds the deferred statement that defines `name`.
    void foldDeferred(const std::string& name);
    // Folds every deferred statement no product took packed.
    void foldUnread();
    std::shared_ptr<const PackedWeight> packedWeight(const Statement& statement);
    // A blob's stored bytes, checked against the literal's declared type.
    BlobFile::Blob checkedBlob(const Literal& literal, std::shared_ptr<BlobFile>& file);
    void foldConstant(const Step& step, const std::string& place);
    void checkExpectedShape(const Statement& statement, const std::string& place);
    void declareOutputs(const Function& function);
    void layOutReleases();
    Tensor literalTensor(const Literal& literal);
    std::shared_ptr<BlobFile> blobFile(const std::string& path, int line);
    // keepHalf, keepPacked: the op reads this parameter's fp16 constants,
    // or its compressed weights, as stored.
    Argument argument(const Binding& binding, int line, bool keepHalf, bool keepPacked = false);
    Tensor widenedConstant(const Tensor& t);
    // The state a state op reads or writes, or -1.
    static int stateIndex(const Step& step);

    // One prediction: its inputs checked and read, each step run (its
    // errors placed at its line), its outputs written.
    std::vector<FeatureValue> inputValues(const FeatureProvider& input) const;
    void readInputs(const std::vector<FeatureValue>& values, RegionUse& reuse, std::vector<Tensor>& slots) const;
    void runStep(const Step& step, std::vector<Tensor>& slots, State* state) const;
    void execute(const Step& step, std::vector<Tensor>& slots, State* state) const;
    std::shared_ptr<DictionaryFeatureProvider> writeOutputs(const std::vector<Tensor>& slots,
                                                            const std::map<std::string, MultiArrayDataType>& outputTypes,
                                                            const std::map<std::string, MultiArray>& backings) const;

    std::filesystem::path folder_;  // while the constructor runs
    int opset_ = 0;
    std::map<std::string, Value> names_;
    std::vector<Port> inputs_, states_, outputs_;
    std::vector<Step> steps_;
    int slotCount_ = 0;
    std::map<std::string, std::shared_ptr<BlobFile>> files_;
    std::map<std::pair<std::string, uint64_t>, Tensor> blobCache_;
    std::map<std::pair<const void*, int64_t>, Tensor> widened_;  // fp32 copies of fp16 constants other ops read
    Regions regions_;
    std::vector<int> outputSlots_;  // per output: its slot, or -1 for a constant
    size_t packedBytes_ = 0;
};

}  // namespace platform::ml
