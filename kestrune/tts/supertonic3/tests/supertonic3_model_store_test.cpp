#include "kestrune/tts/supertonic3/assets/supertonic3_model_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using Kind = Supertonic3Error::Kind;

class Supertonic3ModelStoreTest : public testing::HubFixture {
protected:
    fs::path root() const { return temp.path() / "cache"; }
    fs::path repository() const { return root() / "supertonic-3"; }

    // Every file the variant needs: tiny real models, and the two side files.
    void layRepository(const Supertonic3VectorEstimator& option) {
        for (const auto& name : ModelNames::Supertonic3::requiredFiles(option.downloadVariant())) {
            const fs::path path = repository() / name;
            fs::create_directories(path.parent_path());
            if (name.ends_with(".mlmodelc")) {
                writeModel(path);
            } else {
                std::ofstream(path) << "{}";
            }
        }
        std::ofstream(repository() / "tts.json") << Supertonic3Config::defaults.encode();
    }
    static void writeModel(const fs::path& bundle) {
        test_support::ml::ModelBuilder builder(bundle.stem().string());
        auto& f = builder.function("main");
        f.input("x", {"fp32", {1, 4}});
        f.op("mul", {{"x", test_support::ml::var("x")}, {"y", test_support::ml::f32(2)}}, {"fp32", {1, 4}}, "y");
        f.output("y");
        builder.write(bundle.parent_path());
    }
    static Kind failureKind(const std::function<void()>& call, std::string* description = nullptr) {
        try {
            call();
        } catch (const Supertonic3Error& error) {
            if (description) *description = error.errorDescription();
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return Kind::emptyText;
    }
    std::vector<std::string> messages() { return captured.log().messages(); }
    long count(const std::string& message) {
        const auto all = messages();
        return std::count(all.begin(), all.end(), message);
    }
};

TEST_F(Supertonic3ModelStoreTest, BucketsPadLatentsAndLoadOnce) {
    const auto option = Supertonic3VectorEstimator::defaultEstimator();
    layRepository(option);
    Supertonic3ModelStore store(root(), ComputeUnits::all, option);
    EXPECT_EQ(failureKind([&] { store.vectorEstimator(10); }), Kind::notInitialized);
    store.loadIfNeeded();
    EXPECT_TRUE(hub.requests().empty());
    const std::pair<int64_t, int64_t> lengths[] = {{1, 128}, {128, 128}, {129, 256}, {256, 256}, {257, 512}, {512, 512}, {0, 128}};
    for (const auto& [length, padded] : lengths) {
        const auto choice = store.vectorEstimator(length);
        EXPECT_EQ(choice.paddedLength, padded) << length;
        EXPECT_EQ(choice.model->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    }
    EXPECT_EQ(store.vectorEstimator(100).model, store.vectorEstimator(2).model);
    EXPECT_EQ(count("Loaded VectorEstimatorVariants/VectorEstimator_L128_int4.mlmodelc"), 1);
    std::string description;
    EXPECT_EQ(failureKind([&] { store.vectorEstimator(513); }, &description), Kind::inferenceFailed);
    EXPECT_EQ(description, "Supertonic3 vector_estimator inference failed: latent length 513 exceeds largest ANE bucket "
                           "512; use a dynamic VectorEstimator");

    Supertonic3ModelStore cpu(root(), ComputeUnits::cpuOnly, option);
    cpu.loadIfNeeded();
    EXPECT_EQ(cpu.vectorEstimator(300).model->configuration().computeUnits, ComputeUnits::cpuOnly);
}

TEST_F(Supertonic3ModelStoreTest, DynamicEstimatorsUseTheirFileAndUnits) {
    const struct {
        Supertonic3VectorEstimator option;
        ComputeUnits requested;
        ComputeUnits expected;
        std::string loadedLine;
    } cases[] = {
        {Supertonic3VectorEstimator::dynamic(Supertonic3Quantization::int8), ComputeUnits::all, ComputeUnits::cpuAndGPU,
         "Loaded VectorEstimatorVariants/VectorEstimator_int8.mlmodelc"},
        {Supertonic3VectorEstimator::dynamic(Supertonic3Quantization::int8), ComputeUnits::cpuOnly, ComputeUnits::cpuOnly,
         "Loaded VectorEstimatorVariants/VectorEstimator_int8.mlmodelc"},
        {Supertonic3VectorEstimator::fp16Dynamic(), ComputeUnits::cpuAndNeuralEngine, ComputeUnits::cpuAndNeuralEngine,
         "Loaded VectorEstimator.mlmodelc"},
    };
    for (const auto& c : cases) {
        fs::remove_all(root());
        layRepository(c.option);
        Supertonic3ModelStore store(root(), c.requested, c.option);
        store.loadIfNeeded();
        const auto choice = store.vectorEstimator(10000);
        EXPECT_EQ(choice.paddedLength, 10000);
        EXPECT_EQ(choice.model->configuration().computeUnits, c.expected) << c.loadedLine;
        EXPECT_EQ(store.vocoder()->configuration().computeUnits, c.requested);
        EXPECT_GE(count(c.loadedLine), 1) << c.loadedLine;
    }
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(Supertonic3ModelStoreTest, ConfigurationComesFromTtsJsonWhenItDecodes) {
    const auto option = Supertonic3VectorEstimator::fp16Dynamic();
    layRepository(option);
    const struct {
        std::string file;
        Supertonic3Config expected;
        bool warns;
    } cases[] = {
        {R"({"ae": {"sample_rate": 44100}, "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})",
         Supertonic3Config::defaults, true},
        {R"({"ae": {"sample_rate": 24000, "base_chunk_size": 256}, "ttl": {"chunk_compress_factor": 4, "latent_dim": 8}})",
         Supertonic3Config{{24000, 256}, {4, 8}}, false},
    };
    for (const auto& c : cases) {
        std::ofstream(repository() / "tts.json") << c.file;
        const auto before = static_cast<std::ptrdiff_t>(messages().size());
        Supertonic3ModelStore store(root(), ComputeUnits::all, option);
        store.loadIfNeeded();
        EXPECT_EQ(store.config(), c.expected) << c.file;
        const auto all = messages();
        const bool warned = std::any_of(all.begin() + before, all.end(), [](const std::string& line) {
            return line.starts_with("Failed to decode tts.json (") && line.ends_with("); using compile-time defaults");
        });
        EXPECT_EQ(warned, c.warns) << c.file;
    }
}

TEST_F(Supertonic3ModelStoreTest, LifecycleAndAccessors) {
    const auto option = Supertonic3VectorEstimator::dynamic(Supertonic3Quantization::int4);
    layRepository(option);
    std::ofstream(repository() / "tts.json")
        << R"({"ae": {"sample_rate": 22050, "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})";
    Supertonic3ModelStore store(root(), ComputeUnits::all, option);
    for (const auto& call : std::vector<std::function<void()>>{[&] { store.textEncoder(); }, [&] { store.repoDir(); },
                                                               [&] { store.unicodeIndexerURL(); }}) {
        EXPECT_EQ(failureKind(call), Kind::notInitialized);
    }
    store.loadIfNeeded();
    EXPECT_EQ(store.unicodeIndexerURL(), repository() / "unicode_indexer.json");
    const auto linesAfterLoad = messages().size();
    store.loadIfNeeded();
    EXPECT_EQ(messages().size(), linesAfterLoad) << "a loaded store neither checks the cache nor logs";

    store.unload();
    EXPECT_EQ(failureKind([&] { store.durationPredictor(); }), Kind::notInitialized);
    EXPECT_EQ(failureKind([&] { store.vectorEstimator(5); }), Kind::notInitialized);
    EXPECT_EQ(store.repoDir(), repository());
    EXPECT_EQ(store.config().ae.sampleRate, 22050);
    store.loadIfNeeded();
    EXPECT_NE(store.durationPredictor(), nullptr);
}

TEST_F(Supertonic3ModelStoreTest, BrokenVocoderLeavesEarlierModelsLoaded) {
    const auto option = Supertonic3VectorEstimator::defaultEstimator();
    layRepository(option);
    fs::remove_all(repository() / "Vocoder.mlmodelc");
    fs::create_directories(repository() / "Vocoder.mlmodelc");
    std::ofstream(repository() / "Vocoder.mlmodelc" / "model.mil") << "not a program";
    Supertonic3ModelStore store(root(), ComputeUnits::all, option);
    std::string description;
    EXPECT_EQ(failureKind([&] { store.loadIfNeeded(); }, &description), Kind::corruptedModel);
    EXPECT_TRUE(description.starts_with("Supertonic3 model appears corrupted: Vocoder.mlmodelc (")) << description;
    EXPECT_NE(store.durationPredictor(), nullptr);
    EXPECT_EQ(failureKind([&] { store.vocoder(); }), Kind::notInitialized);
}

}  // namespace
}  // namespace kestrune::tts
