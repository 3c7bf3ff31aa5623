// Hostile model files: nesting deep enough to exhaust a recursive reader,
// shapes whose products overflow, weight records whose data lies over the
// file's own header, and weight files changed under a loaded model. Each is
// refused with an error that names the file; none crashes or gives a wrong
// result silently.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "platform/ml/blob_file.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_package.hpp"
#include "platform/ml/multi_array.hpp"
#include "test_support/hostile/nested_text.hpp"
#include "test_support/ml/model_builder.hpp"

extern char** environ;

using namespace platform::ml;
using namespace test_support::ml;
using test_support::hostile::hostileDepth;
using test_support::hostile::nestedText;
namespace fs = std::filesystem;

namespace {

const fs::path weightFile = fs::path("weights") / "weight.bin";

void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::string s = readFileBytes(file);
    const auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    writeFileBytes(file, s);
}

void patch64(const fs::path& file, size_t at, uint64_t value) {
    std::string s = readFileBytes(file);
    std::memcpy(&s[at], &value, 8);
    writeFileBytes(file, s);
}

// x [1, 12] + w [12] (w in the weight file: its record at 64, its data at 128) -> y.
fs::path writeAddModel(const fs::path& dir) {
    ModelBuilder b("Hostile");
    auto& f = b.function();
    f.input("x", {"fp32", {1, 12}});
    f.weight("w", {"fp32", {12}}, std::vector<double>(12, 1.0));
    f.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {1, 12}}, "y");
    f.output("y");
    return b.write(dir);
}

struct HostileCase {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    std::vector<const char*> mentions;
};

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, IsRefusedWithAnErrorNamingTheFile) {
    TempDir dir;
    const fs::path folder = writeAddModel(dir.path());
    ASSERT_NO_THROW(Model::load(folder));
    GetParam().breakIt(folder);
    try {
        Model::load(folder);
        FAIL() << "a hostile model loaded";
    } catch (const ModelError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("model 'Hostile'"), std::string::npos) << what;
        for (const char* m : GetParam().mentions) EXPECT_NE(what.find(m), std::string::npos) << "missing '" << m << "' in: " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFile,
    ::testing::Values(
        HostileCase{"MetadataOfNestedLists", [](const fs::path& f) { writeFileBytes(f / "metadata.json", nestedText("[", "", "]")); },
                    {"metadata.json", "nested deeper than 512"}},
        // Copying the model's entry out of its list recursed once per level.
        HostileCase{"MetadataEntryHoldsNestedLists",
                    [](const fs::path& f) {
                        replaceIn(f / "metadata.json", "\"metadataOutputVersion\": \"3.0\"",
                                  "\"metadataOutputVersion\": \"3.0\", \"deep\": " + nestedText("[", "1", "]"));
                    },
                    {"metadata.json", "nested deeper"}},
        // Its values are written out as text, which recursed too.
        HostileCase{"UserMetadataHoldsNestedObjects",
                    [](const fs::path& f) {
                        replaceIn(f / "metadata.json", "\"userDefinedMetadata\": {}",
                                  "\"userDefinedMetadata\": {\"deep\": " + nestedText("{\"a\": ", "1", "}") + "}");
                    },
                    {"metadata.json", "nested deeper"}},
        HostileCase{"ShapeTextOfNestedLists",
                    [](const fs::path& f) {
                        replaceIn(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"" + nestedText("[", "1", "]") + "\"");
                    },
                    {"metadata.json", "'shape'"}},
        HostileCase{"ProgramArgumentOfNestedLists",
                    [](const fs::path& f) { replaceIn(f / "model.mil", "y = w", "y = " + nestedText("(", "w", ")")); },
                    {"model.mil line", "nested deeper than 128"}},
        HostileCase{"ProgramTypeOfNestedStates",
                    [](const fs::path& f) {
                        replaceIn(f / "model.mil", "tensor<fp32, [1, 12]> x)", nestedText("state<", "tensor<fp32, [1, 12]>", ">") + " x)");
                    },
                    {"model.mil line", "nested deeper"}},
        HostileCase{"ProgramLiteralOfNestedLists",
                    [](const fs::path& f) {
                        replaceIn(f / "model.mil", "y = w", "y = tensor<fp32, [1]>(" + nestedText("[", "1", "]") + ")");
                    },
                    {"model.mil line", "nested deeper"}},
        HostileCase{"ProgramWeightPathOfNestedWeights",
                    [](const fs::path& f) {
                        replaceIn(f / "model.mil", "y = w",
                                  "y = " + nestedText("tensor<fp32, [1]>(BLOBFILE(path = ", "string(\"w\")", ", offset = uint64(64)))"));
                    },
                    {"model.mil line", "nested deeper"}},
        // The record at 64 says where its data is: 128. Elsewhere over the header
        // or the record, the data would be read as weights.
        HostileCase{"WeightDataAtTheStartOfTheFile", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 0); },
                    {"weights/weight.bin", "offset 64", "data offset 0", "header"}},
        HostileCase{"WeightDataInsideTheHeader", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 8); },
                    {"weights/weight.bin", "data offset 8", "header"}},
        HostileCase{"WeightDataOverItsOwnRecord", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 64); },
                    {"weights/weight.bin", "data offset 64", "own record"}},
        HostileCase{"WeightDataOverTheEndOfItsRecord", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 100); },
                    {"weights/weight.bin", "data offset 100", "own record"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileFile, ManifestOfNestedListsIsRefused) {
    TempDir dir;
    ModelBuilder b("Packaged");
    auto& f = b.function();
    f.input("x", {"fp32", {1, 4}});
    f.op("relu", {{"x", var("x")}}, {"fp32", {1, 4}}, "y");
    f.output("y");
    const fs::path package = b.writePackage(dir.path());
    ASSERT_NO_THROW(Model::compileModel(package));
    writeFileBytes(package / "Manifest.json", "{\"deep\": " + nestedText("[", "", "]") + "}");
    try {
        Model::compileModel(package);
        FAIL() << "a manifest of nested lists was read";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("Manifest.json"), std::string::npos) << e.what();
    }
}

TEST(HostileFile, SpecificationOfNestedGroupsIsRefused) {
    // Field 15 as a start-group tag, then as many end-group tags.
    const std::string bytes = std::string(hostileDepth, '\x7b') + std::string(hostileDepth, '\x7c');
    try {
        parseModelSpecification(bytes);
        FAIL() << "nested groups were read as a specification";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("model.mlmodel"), std::string::npos) << e.what();
    }
}

struct ShapeCase {
    const char* name;
    std::function<MultiArray()> make;
};

class OverflowingShape : public ::testing::TestWithParam<ShapeCase> {};

// A dimension of zero leaves nothing to count, but the packed strides of the
// others are still products of model-file values.
TEST_P(OverflowingShape, IsRefusedNotWrapped) {
    try {
        const MultiArray array = GetParam().make();
        FAIL() << "made an array of " << array.count() << " elements";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("too"), std::string::npos) << e.what();
    }
}

const std::vector<int64_t> emptyButHuge = {0, int64_t(1) << 32, int64_t(1) << 32};

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverflowingShape,
    ::testing::Values(ShapeCase{"EmptyButHuge", [] { return MultiArray(emptyButHuge, MultiArrayDataType::Float32); }},
                      ShapeCase{"ThreeOfTwoToThe21", [] {
                                    return MultiArray({int64_t(1) << 21, int64_t(1) << 21, int64_t(1) << 21}, MultiArrayDataType::Int8);
                                }},
                      ShapeCase{"UnfilledEmptyButHuge", [] { return MultiArray::unfilled(emptyButHuge, MultiArrayDataType::Float16); }},
                      ShapeCase{"ViewEmptyButHuge",
                                [] { return MultiArray::view(MultiArray({4}, MultiArrayDataType::Float32), 0, emptyButHuge); }},
                      ShapeCase{"CallersMemoryEmptyButHuge",
                                [] {
                                    static float memory[4];
                                    return MultiArray(memory, emptyButHuge, MultiArrayDataType::Float32, {});
                                }},
                      ShapeCase{"StridesPastAnyMemory",
                                [] { return MultiArray({3, 2}, MultiArrayDataType::Float32, {int64_t(1) << 62, 1}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- weight files changed under a loaded model

// Runs `script` in a shell of its own, a second process, with the arguments.
void runShell(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"sh", "-c", script, "sh"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
}

constexpr int64_t mappedValues = 4096;  // 16 KiB of fp32: pages past the first

// y = x + w, w read in place from the mapped weight file.
fs::path writeMappedModel(const fs::path& dir, const std::string& name, uint32_t seed) {
    ModelBuilder b(name);
    auto& f = b.function();
    f.input("x", {"fp32", {1, mappedValues}});
    f.weight("w", {"fp32", {mappedValues}}, randomValues(size_t(mappedValues), seed));
    f.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {1, mappedValues}}, "y");
    f.output("y");
    const fs::path folder = b.write(dir);
    // Written well before it is loaded, as model folders are.
    fs::last_write_time(folder / weightFile, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return folder;
}

std::vector<float> predicted(const Model& model) {
    const MultiArray x({1, mappedValues}, MultiArrayDataType::Float32);
    const auto out = model.prediction(DictionaryFeatureProvider{{"x", x}});
    return out->featureValue("y")->multiArrayValue()->toFloats();
}

struct ChangeCase {
    const char* name;
    const char* script;  // $1 the loaded model's weight file, $2 another model's of the same size
    bool refused;
};

class ChangedWeights : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedWeights, AreRefusedOrLeaveTheLoadedWeights) {
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path() / "loaded", "Mapped", 1);
    const fs::path other = writeMappedModel(dir.path() / "other", "Mapped", 2);
    const auto model = Model::load(folder);
    const std::vector<float> before = predicted(*model);
    runShell(GetParam().script, {(folder / weightFile).string(), (other / weightFile).string()});
    if (GetParam().refused) {
        try {
            const std::vector<float> after = predicted(*model);
            FAIL() << "predicted from a changed weight file; the same values: " << (after == before);
        } catch (const ModelError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("weights/weight.bin"), std::string::npos) << what;
            EXPECT_NE(what.find("changed on disk"), std::string::npos) << what;
        }
    } else {
        EXPECT_EQ(predicted(*model), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWeights,
    ::testing::Values(ChangeCase{"CutShort", "truncate -s 100 \"$1\"", true},
                      ChangeCase{"EmptiedAndGrownBack", "truncate -s 0 \"$1\" && truncate -s \"$(stat -c %s \"$2\")\" \"$1\"", true},
                      ChangeCase{"RewrittenInPlace", "dd if=\"$2\" of=\"$1\" conv=notrunc status=none", true},
                      ChangeCase{"CopiedOver", "cp \"$2\" \"$1\"", true},
                      // A new file renamed into place leaves the mapped one whole.
                      ChangeCase{"RenamedIntoPlace", "mv \"$2\" \"$1\"", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The file cut while its mapping is read (a prediction running): the read
// past the new end gives zeros instead of killing the process, and the file
// then reports the change.
TEST(ChangedWeights, ACutUnderAReadGivesZerosAndARefusalNotACrash) {
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path(), "Mapped", 3);
    const auto file = BlobFile::open(folder / weightFile, "weights/weight.bin");
    const BlobFile::Blob blob = file->blobAt(64);
    ASSERT_EQ(blob.size, uint64_t(mappedValues) * 4);
    EXPECT_NO_THROW(file->checkUnchanged());
    runShell("truncate -s 100 \"$1\"", {(folder / weightFile).string()});
    float last = -1;
    std::memcpy(&last, blob.data + blob.size - 4, 4);
    EXPECT_EQ(last, 0.0f);
    EXPECT_THROW(file->checkUnchanged(), ModelError);
}

}  // namespace
