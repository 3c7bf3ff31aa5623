#include <gtest/gtest.h>

#include <numeric>

#include "kestrune/decision/cua_s1_forms/cua_s1_forms_input.hpp"
#include "kestrune/decision/cua_s1_forms/cua_s1_forms_manager.hpp"
#include "kestrune/decision/cua_s1_forms/cua_s1_forms_package.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;

struct CuaModelOptions {
    bool extraInput = false;
    std::int64_t optionWidth = 96;
    bool paddedMass = false;  // 0.001 on every padded slot
};

// logits = 0.001 x the option's byte sum on live slots; probabilities = their softmax with the
// padded slots pushed to exactly 0.
ModelBuilder& cuaModel(ModelBuilder& builder, const CuaModelOptions& options = {}) {
    auto& f = builder.function("main");
    f.input("context_ids", {"int32", {1, 224}});
    f.input("option_ids", {"int32", {1, 32, options.optionWidth}});
    f.input("option_mask", {"int32", {1, 32}});
    if (options.extraInput) f.input("temperature", {"fp32", {1}});
    f.op("cast", {{"x", var("option_ids")}, {"dtype", str("fp32")}}, {"fp32", {1, 32, options.optionWidth}}, "bytes");
    f.op("reduce_sum", {{"x", var("bytes")}, {"axes", i32s({2})}, {"keep_dims", boolean(false)}}, {"fp32", {1, 32}},
         "sums");
    f.op("cast", {{"x", var("option_mask")}, {"dtype", str("fp32")}}, {"fp32", {1, 32}}, "mask");
    f.op("mul", {{"x", var("sums")}, {"y", f32(0.001)}}, {"fp32", {1, 32}}, "scaled");
    f.op("mul", {{"x", var("scaled")}, {"y", var("mask")}}, {"fp32", {1, 32}}, "logits");
    f.op("sub", {{"x", var("mask")}, {"y", f32(1.0)}}, {"fp32", {1, 32}}, "offMask");
    f.op("mul", {{"x", var("offMask")}, {"y", f32(10000.0)}}, {"fp32", {1, 32}}, "penalty");
    f.op("add", {{"x", var("logits")}, {"y", var("penalty")}}, {"fp32", {1, 32}}, "masked");
    const std::string softmax = options.paddedMass ? "live" : "probabilities";
    f.op("softmax", {{"x", var("masked")}, {"axis", i32(-1)}}, {"fp32", {1, 32}}, softmax);
    if (options.paddedMass) {
        f.op("mul", {{"x", var("offMask")}, {"y", f32(-0.001)}}, {"fp32", {1, 32}}, "leak");
        f.op("add", {{"x", var("live")}, {"y", var("leak")}}, {"fp32", {1, 32}}, "probabilities");
    }
    f.output("logits").output("probabilities");
    return builder;
}

fs::path writeCuaModel(const fs::path& parent, const CuaModelOptions& options = {}) {
    ModelBuilder builder("cua");
    return cuaModel(builder, options).write(parent);
}

template <class Body>
void expectError(Body body, const std::string& text) {
    try {
        body();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const CuaS1FormsError& error) {
        EXPECT_EQ(error.what(), text);
    }
}

TEST(CuaS1FormsInput, ChecksTheCallersTextsInOrder) {
    expectError([] { CuaS1FormsInput::make("", {"a"}); }, "CUA-S1-FORMS requires a nonempty context.");
    expectError([] { CuaS1FormsInput::make("c", {"a"}); }, "CUA-S1-FORMS requires 2\u201332 options; received 1.");
    expectError([] { CuaS1FormsInput::make("c", std::vector<std::string>(33, "a")); },
                "CUA-S1-FORMS requires 2\u201332 options; received 33.");
    expectError([] { CuaS1FormsInput::make("c", {"a", ""}); }, "CUA-S1-FORMS option 1 is empty.");
    EXPECT_EQ(CuaS1FormsError::emptyOption(1), CuaS1FormsError::emptyOption(1));
    EXPECT_FALSE(CuaS1FormsError::emptyOption(1) == CuaS1FormsError::emptyOption(2));
}

TEST(CuaS1FormsInput, CutsBytesAtTheLimits) {
    const std::string exact(224, 'x');
    EXPECT_FALSE(CuaS1FormsInput::make(exact, {"a", "b"}).contextWasTruncated);
    const std::string longer = std::string(223, 'x') + "\xC3\xA9";  // é straddles byte 224
    const CuaS1FormsInput cut = CuaS1FormsInput::make(longer, {std::string(96, 'o'), std::string(97, 'o'), "z"});
    EXPECT_TRUE(cut.contextWasTruncated);
    EXPECT_EQ(cut.contextIds[0], 'x' + 1);
    EXPECT_EQ(cut.contextIds[223], 0xC3 + 1);
    EXPECT_EQ(cut.truncatedOptionIndices, std::vector<std::int64_t>{1});
    EXPECT_EQ(cut.optionIds[2 * 96], 'z' + 1);
    EXPECT_EQ(cut.optionIds[2 * 96 + 1], 0);
    EXPECT_EQ(std::accumulate(cut.optionMask.begin(), cut.optionMask.end(), 0), 3);
}

TEST(CuaS1FormsOutput, ChecksOutputsBeforeTrustingThem) {
    std::vector<float> logits(32, 0.0f), probabilities(32, 0.0f);
    logits[0] = 1, logits[1] = 1, logits[2] = 0.5f;
    probabilities[0] = 0.4f, probabilities[1] = 0.4f, probabilities[2] = 1.0f;
    const CuaS1FormsOutput decoded = CuaS1FormsOutput::decode(logits, probabilities, 3);
    EXPECT_EQ(decoded.selectedIndex, 0);  // a tie keeps the lower index
    EXPECT_NEAR(decoded.probabilities[0] + decoded.probabilities[1] + decoded.probabilities[2], 1.0f, 1e-6);
    EXPECT_EQ(decoded.rawProbabilities, (std::vector<float>{0.4f, 0.4f, 1.0f}));

    struct Case {
        std::size_t index;
        float value;
        bool inLogits;
        const char* text;
    };
    for (const Case& c : {Case{3, 0.001f, false, "Padded options received probability mass"},
                          Case{0, 1.0000001f, false, "Probabilities must be between zero and one"},
                          Case{5, -0.5f, false, "Probabilities must be between zero and one"},
                          Case{4, NAN, true, "Model outputs contain a nonfinite value"},
                          Case{1, INFINITY, false, "Model outputs contain a nonfinite value"}}) {
        std::vector<float> l = logits, p = probabilities;
        (c.inLogits ? l : p)[c.index] = c.value;
        expectError([&] { CuaS1FormsOutput::decode(l, p, 3); }, std::string("Invalid CUA-S1-FORMS output: ") + c.text);
    }
    expectError([&] { CuaS1FormsOutput::decode(logits, std::vector<float>(31, 0.0f), 3); },
                "Invalid CUA-S1-FORMS output: Unexpected output size");
}

// Points $TMPDIR at a private folder, so the package copies can be counted.
class CuaS1FormsManagerTest : public ::testing::Test {
protected:
    platform::TemporaryFolder temp;
    platform::TemporaryFolder scratch;
    tarvenic::hub::testing_support::ScopedEnvironment tmpdir{"TMPDIR", scratch.path().string()};
};

TEST_F(CuaS1FormsManagerTest, ScoresOptionsWithTheCompiledModel) {
    auto forms = CuaS1FormsManager::loadFrom(writeCuaModel(temp.path()));
    const std::string longOption = std::string(100, 'z');  // the largest byte sum, cut to 96 bytes
    const CuaS1FormsResult result = forms->score(std::string(300, 'c'), {"ab", longOption, "ba"});
    EXPECT_EQ(result.selectedIndex, 1);
    EXPECT_EQ(result.selectedOption, longOption);
    EXPECT_TRUE(result.contextWasTruncated);
    EXPECT_EQ(result.truncatedOptionIndices, std::vector<std::int64_t>{1});
    ASSERT_EQ(result.probabilities.size(), 3u);
    EXPECT_NEAR(result.probabilities[0] + result.probabilities[1] + result.probabilities[2], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(result.logits[1], 0.001f * 96 * ('z' + 1));
    EXPECT_EQ(result.probabilities[0], result.probabilities[2]);
    EXPECT_NEAR(result.rawProbabilities[1], result.probabilities[1], 1e-5);

    EXPECT_EQ(forms->score("c", {"ab", "ba"}).selectedIndex, 0);  // equal sums: the lower index
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(forms->score("c", {"a", "b"}, stop.get_token()), CancellationError);
}

TEST_F(CuaS1FormsManagerTest, RefusesModelsAndOutputsOffTheContract) {
    expectError([&] { CuaS1FormsManager::loadFrom(writeCuaModel(temp.path() / "extra", {.extraInput = true})); },
                "Invalid CUA-S1-FORMS model: Unexpected input names");
    expectError([&] { CuaS1FormsManager::loadFrom(writeCuaModel(temp.path() / "wide", {.optionWidth = 128})); },
                "Invalid CUA-S1-FORMS model: Unexpected shape or type for option_ids");
    auto leaking = CuaS1FormsManager::loadFrom(writeCuaModel(temp.path() / "leak", {.paddedMass = true}));
    expectError([&] { leaking->score("c", {"a", "b"}); },
                "Invalid CUA-S1-FORMS output: Padded options received probability mass");
    fs::create_directories(temp.path() / "m.MLMODELC");
    expectError([&] { CuaS1FormsManager::loadFrom(temp.path() / "m.MLMODELC"); },
                "Invalid CUA-S1-FORMS model: Expected a .mlpackage or .mlmodelc URL");
}

TEST_F(CuaS1FormsManagerTest, CompilesAPackageInPlaceOrRefusesALinkCycle) {
    ModelBuilder builder("cua");
    const fs::path package = cuaModel(builder).writePackage(temp.path() / "package");
    const CuaS1FormsPackage prepared = CuaS1FormsPackage::prepare(package);
    EXPECT_EQ(prepared.url, fs::canonical(package));
    EXPECT_FALSE(prepared.temporaryDirectory);
    auto fromPackage = CuaS1FormsManager::loadFrom(package);
    auto compiled = CuaS1FormsManager::loadFrom(builder.write(temp.path() / "compiled"));
    EXPECT_EQ(fromPackage->score("c", {"hello", "world", "!"}).probabilities,
              compiled->score("c", {"hello", "world", "!"}).probabilities);

    // A folder inside the package that links back to the package itself.
    fs::create_directory_symlink(fs::canonical(package), package / "Data" / "loop");
    expectError([&] { CuaS1FormsManager::loadFrom(package); },
                "Invalid CUA-S1-FORMS model: Package contains a symbolic-link cycle at " +
                    (fs::canonical(package) / "Data" / "loop").string());
    fs::remove(package / "Data" / "loop");

    // A link that leads to itself resolves to nothing at all.
    fs::create_symlink("itself", package / "Data" / "itself");
    expectError([&] { CuaS1FormsManager::loadFrom(package); },
                "Invalid CUA-S1-FORMS model: " + (fs::canonical(package) / "Data" / "itself").string() +
                    " cannot be resolved: a loop of symbolic links");
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST_F(CuaS1FormsManagerTest, CopiesAPackageWithLinksResolved) {
    ModelBuilder builder("cua");
    const fs::path original = cuaModel(builder).writePackage(temp.path() / "original");
    // A package whose manifest is a link to the real file.
    const fs::path linked = temp.path() / "linked" / "cua.mlpackage";
    fs::create_directories(linked);
    fs::copy(original / "Data", linked / "Data", fs::copy_options::recursive);
    fs::create_symlink(original / "Manifest.json", linked / "Manifest.json");
    const CuaS1FormsPackage prepared = CuaS1FormsPackage::prepare(linked);
    ASSERT_TRUE(prepared.temporaryDirectory);
    EXPECT_EQ(prepared.url.filename(), "cua.mlpackage");
    EXPECT_FALSE(fs::is_symlink(prepared.url / "Manifest.json"));
    EXPECT_TRUE(fs::is_regular_file(prepared.url / "Manifest.json"));
    prepared.cleanup();
    EXPECT_FALSE(fs::exists(*prepared.temporaryDirectory));
    EXPECT_EQ(CuaS1FormsManager::loadFrom(linked)->score("c", {"a", "b"}).selectedIndex, 1);
}

}  // namespace
}  // namespace kestrune
