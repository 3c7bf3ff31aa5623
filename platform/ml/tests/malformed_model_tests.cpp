// Broken model folders: each must fail to load with an error that names the
// model and the place, never crash.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/ml/model.hpp"
#include "platform/ml/tensor.hpp"
#include "test_support/hostile/nested_text.hpp"
#include "test_support/ml/model_builder.hpp"

using namespace platform::ml;
using namespace test_support::ml;
using test_support::hostile::nestedText;
namespace fs = std::filesystem;

namespace {

void patch32(const fs::path& p, size_t at, uint32_t v) {
    std::string s = readFileBytes(p);
    std::memcpy(&s[at], &v, 4);
    writeFileBytes(p, s);
}

void replaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
    std::string s = readFileBytes(file);
    auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    writeFileBytes(file, s);
}

void replaceInProgram(const fs::path& folder, const std::string& from, const std::string& to) {
    replaceInFile(folder / "model.mil", from, to);
}

void patch64(const fs::path& p, size_t at, uint64_t v) {
    std::string s = readFileBytes(p);
    std::memcpy(&s[at], &v, 8);
    writeFileBytes(p, s);
}

// x [1, 12] + w [12] (w in the weight file at offset 64) -> y.
fs::path writeGoodModel(const fs::path& dir) {
    ModelBuilder b("Broken");
    auto& f = b.function();
    f.input("x", {"fp32", {1, 12}});
    f.weight("w", {"fp32", {12}}, std::vector<double>(12, 1.0));
    f.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {1, 12}}, "y");
    f.output("y");
    return b.write(dir);
}

struct BrokenCase {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    std::vector<const char*> mentions;
};

class BrokenModel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModel, FailsWithAnErrorNamingModelAndPlace) {
    TempDir dir;
    fs::path folder = writeGoodModel(dir.path());
    ASSERT_NO_THROW(Model::load(folder));
    GetParam().breakIt(folder);
    try {
        Model::load(folder);
        FAIL() << "a broken model loaded";
    } catch (const ModelError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("model 'Broken'"), std::string::npos) << what;
        for (const char* m : GetParam().mentions) EXPECT_NE(what.find(m), std::string::npos) << "missing '" << m << "' in: " << what;
    }
}

const fs::path weightFile = fs::path("weights") / "weight.bin";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenModel,
    ::testing::Values(
        BrokenCase{"BadSentinel", [](const fs::path& f) { patch32(f / weightFile, 64, 0x12345678); },
                   {"weights/weight.bin", "offset 64", "bad sentinel", "line"}},
        BrokenCase{"HeaderVersionOne", [](const fs::path& f) { patch32(f / weightFile, 4, 1); },
                   {"weights/weight.bin", "version 1"}},
        BrokenCase{"TypeCodeDiffers", [](const fs::path& f) { patch32(f / weightFile, 68, 1); },
                   {"weights/weight.bin", "data type code 1", "tensor<fp32, [12]>"}},
        BrokenCase{"SizeDiffers", [](const fs::path& f) { patch32(f / weightFile, 72, 40); },
                   {"weights/weight.bin", "holds 40 bytes", "needs 48"}},
        BrokenCase{"OffsetPastEnd",
                   [](const fs::path& f) { replaceInProgram(f, "uint64(64)", "uint64(4096)"); },
                   {"weights/weight.bin", "offset 4096", "past the end"}},
        BrokenCase{"TruncatedWeightFile", [](const fs::path& f) { fs::resize_file(f / weightFile, 150); },
                   {"weights/weight.bin", "truncated"}},
        BrokenCase{"MissingWeightFile", [](const fs::path& f) { fs::remove(f / weightFile); },
                   {"weights/weight.bin", "missing"}},
        BrokenCase{"PathEscapesFolder",
                   [](const fs::path& f) {
                       fs::copy_file(f / weightFile, f.parent_path() / "outside.bin");
                       replaceInProgram(f, "@model_path/weights/weight.bin", "@model_path/../outside.bin");
                   },
                   {"leaves the model folder"}},
        BrokenCase{"WeightFileLinksToItself",
                   [](const fs::path& f) {
                       fs::remove(f / weightFile);
                       fs::create_symlink("weight.bin", f / weightFile);
                   },
                   {"weights/weight.bin", "cannot be resolved", "a loop of symbolic links"}},
        BrokenCase{"WeightFolderLinksInALoop",
                   [](const fs::path& f) {
                       fs::remove_all(f / "weights");
                       fs::create_symlink("loop", f / "weights");
                       fs::create_symlink("weights", f / "loop");
                   },
                   {"weights/weight.bin", "cannot be resolved", "a loop of symbolic links"}},
        BrokenCase{"AbsolutePathEscapes",
                   [](const fs::path& f) { replaceInProgram(f, "@model_path/weights/weight.bin", "/etc/passwd"); },
                   {"@model_path"}},
        BrokenCase{"UnknownOp", [](const fs::path& f) { replaceInProgram(f, "add(", "frobnicate("); },
                   {"unsupported op 'frobnicate'", "line"}},
        BrokenCase{"ShapeMismatch",
                   [](const fs::path& f) { replaceInProgram(f, "tensor<fp32, [1, 12]> y", "tensor<fp32, [1, 13]> y"); },
                   {"shape mismatch", "'y'"}},
        BrokenCase{"SyntaxError", [](const fs::path& f) { replaceInProgram(f, "} -> (y);", "} -> (y)"); },
                   {"model.mil line", "expected ';'"}},
        BrokenCase{"UndefinedVariable", [](const fs::path& f) { replaceInProgram(f, "y = w", "y = nothing"); },
                   {"unknown variable 'nothing'"}},
        BrokenCase{"ArgumentGivenTwice", [](const fs::path& f) { replaceInProgram(f, "y = w", "y = w, y = x"); },
                   {"argument 'y' is given twice", "line"}},
        BrokenCase{"MetadataTypeDisagrees",
                   [](const fs::path& f) {
                       std::string s = readFileBytes(f / "metadata.json");
                       s.replace(s.find("\"Float32\""), 9, "\"Int32\"");
                       writeFileBytes(f / "metadata.json", s);
                   },
                   {"metadata.json", "'x'"}},
        BrokenCase{"NotAnMLProgram",
                   [](const fs::path& f) {
                       std::string s = readFileBytes(f / "metadata.json");
                       s.replace(s.find("MLModelType_mlProgram"), 21, "MLModelType_neuralNetwork");
                       writeFileBytes(f / "metadata.json", s);
                   },
                   {"MLModelType_neuralNetwork"}},
        BrokenCase{"MissingProgram", [](const fs::path& f) { fs::remove(f / "model.mil"); }, {"model.mil"}},
        BrokenCase{"MissingFolder", [](const fs::path& f) { fs::remove_all(f); }, {"no compiled model folder"}},
        BrokenCase{"MetadataOfNestedLists", [](const fs::path& f) { writeFileBytes(f / "metadata.json", nestedText("[", "", "]")); },
                    {"metadata.json", "nested deeper than 512"}},
        // Copying the model's entry out of its list recursed once per level.
        BrokenCase{"MetadataEntryHoldsNestedLists",
                    [](const fs::path& f) {
                        replaceInFile(f / "metadata.json", "\"metadataOutputVersion\": \"3.0\"",
                                  "\"metadataOutputVersion\": \"3.0\", \"deep\": " + nestedText("[", "1", "]"));
                    },
                    {"metadata.json", "nested deeper"}},
        // Its values are written out as text, which recursed too.
        BrokenCase{"UserMetadataHoldsNestedObjects",
                    [](const fs::path& f) {
                        replaceInFile(f / "metadata.json", "\"userDefinedMetadata\": {}",
                                  "\"userDefinedMetadata\": {\"deep\": " + nestedText("{\"a\": ", "1", "}") + "}");
                    },
                    {"metadata.json", "nested deeper"}},
        BrokenCase{"ShapeTextOfNestedLists",
                    [](const fs::path& f) {
                        replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"" + nestedText("[", "1", "]") + "\"");
                    },
                    {"metadata.json", "'shape'"}},
        // Numbers past what a dimension holds: none may wrap to another size or pass as one.
        BrokenCase{"ShapeDimensionPastInt64",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[18446744073709551615, 12]\""); },
                    {"metadata.json", "'shape'"}},
        BrokenCase{"ShapeDimensionOf2To64",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[18446744073709551616, 12]\""); },
                    {"metadata.json", "'shape'"}},
        BrokenCase{"ShapeDimensionOf1e400",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[1e400, 12]\""); },
                    {"metadata.json", "'shape'"}},
        BrokenCase{"ShapeDimensionOfMinusZeroPointZero",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[-0.0, 12]\""); },
                    {"metadata.json", "'shape'"}},
        // A shape the program would not take, described as the model's: callers size their inputs by it.
        BrokenCase{"ShapeWiderThanTheProgram",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[1, 13]\""); },
                    {"metadata.json", "'shape' of input 'x' is [1, 13]", "model.mil has tensor<fp32, [1, 12]>"}},
        BrokenCase{"ShapeNarrowerThanTheProgram",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[1, 3]\""); },
                    {"metadata.json", "'shape' of input 'x' is [1, 3]"}},
        BrokenCase{"ShapeOfTheLargestDimension",
                    [](const fs::path& f) {
                        replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[9223372036854775807, 12]\"");
                    },
                    {"metadata.json", "'shape' of input 'x'"}},
        BrokenCase{"ShapeOfANegativeDimension",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[1, -12]\""); },
                    {"metadata.json", "'shape' of input 'x' is [1, -12]"}},
        BrokenCase{"ShapeOfMinusZero",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[-0, 12]\""); },
                    {"metadata.json", "'shape' of input 'x' is [0, 12]"}},
        BrokenCase{"ShapeOfAnotherRank",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[12]\""); },
                    {"metadata.json", "'shape' of input 'x' is [12]"}},
        BrokenCase{"ShapeOfATrailingOne",
                    [](const fs::path& f) { replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[1, 12, 1]\""); },
                    {"metadata.json", "'shape' of input 'x' is [1, 12, 1]"}},
        BrokenCase{"OutputShapeDisagrees",
                    [](const fs::path& f) {
                        std::string s = readFileBytes(f / "metadata.json");
                        const auto at = s.find("\"shape\": \"[1, 12]\"", s.find("outputSchema"));
                        ASSERT_NE(at, std::string::npos);
                        s.replace(at, 18, "\"shape\": \"[2, 12]\"");
                        writeFileBytes(f / "metadata.json", s);
                    },
                    {"metadata.json", "'shape' of output 'y' is [2, 12]"}},
        BrokenCase{"NegativeSizeWhereTheProgramLeavesItOpen",
                    [](const fs::path& f) {
                        replaceInFile(f / "model.mil", "tensor<fp32, [1, 12]> x", "tensor<fp32, [?, 12]> x");
                        replaceInFile(f / "metadata.json", "\"shape\": \"[1, 12]\"", "\"shape\": \"[-1, 12]\"");
                    },
                    {"metadata.json", "'shape' of input 'x' is [-1, 12]", "model.mil has tensor<fp32, [?, 12]>"}},
        // A byte the lexer stops at is named so a terminal shows it, never written out raw.
        BrokenCase{"ProgramAfterAByteOrderMark",
                    [](const fs::path& f) { writeFileBytes(f / "model.mil", "\xEF\xBB\xBF" + readFileBytes(f / "model.mil")); },
                    {"model.mil line 1, column 1: unexpected byte order mark (EF BB BF)"}},
        BrokenCase{"ProgramWithANulByte", [](const fs::path& f) { replaceInProgram(f, "y = w", std::string("y = \0w", 5)); },
                    {"unexpected byte 0x00"}},
        BrokenCase{"ProgramWithALatin1Byte", [](const fs::path& f) { replaceInProgram(f, "y = w", "y = \xE9w"); },
                    {"unexpected byte 0xE9"}},
        BrokenCase{"ProgramArgumentOfNestedLists",
                    [](const fs::path& f) { replaceInFile(f / "model.mil", "y = w", "y = " + nestedText("(", "w", ")")); },
                    {"model.mil line", "nested deeper than 128"}},
        BrokenCase{"ProgramTypeOfNestedStates",
                    [](const fs::path& f) {
                        replaceInFile(f / "model.mil", "tensor<fp32, [1, 12]> x)", nestedText("state<", "tensor<fp32, [1, 12]>", ">") + " x)");
                    },
                    {"model.mil line", "nested deeper"}},
        BrokenCase{"ProgramLiteralOfNestedLists",
                    [](const fs::path& f) {
                        replaceInFile(f / "model.mil", "y = w", "y = tensor<fp32, [1]>(" + nestedText("[", "1", "]") + ")");
                    },
                    {"model.mil line", "nested deeper"}},
        BrokenCase{"ProgramWeightPathOfNestedWeights",
                    [](const fs::path& f) {
                        replaceInFile(f / "model.mil", "y = w",
                                  "y = " + nestedText("tensor<fp32, [1]>(BLOBFILE(path = ", "string(\"w\")", ", offset = uint64(64)))"));
                    },
                    {"model.mil line", "nested deeper"}},
        // The record at 64 says where its data is: 128. Elsewhere over the header
        // or the record, the data would be read as weights.
        BrokenCase{"WeightDataAtTheStartOfTheFile", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 0); },
                    {"weights/weight.bin", "offset 64", "data offset 0", "header"}},
        BrokenCase{"WeightDataInsideTheHeader", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 8); },
                    {"weights/weight.bin", "data offset 8", "header"}},
        BrokenCase{"WeightDataOverItsOwnRecord", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 64); },
                    {"weights/weight.bin", "data offset 64", "own record"}},
        BrokenCase{"WeightDataOverTheEndOfItsRecord", [](const fs::path& f) { patch64(f / weightFile, 64 + 16, 100); },
                    {"weights/weight.bin", "data offset 100", "own record"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutOfRangeLiteral {
    const char* dtype;
    const char* value;
    const char* shown;
};

class LiteralOutOfRange : public ::testing::TestWithParam<OutOfRangeLiteral> {};

// A number its declared type cannot hold has no defined conversion: refused at load, naming
// the value and the type.
TEST_P(LiteralOutOfRange, IsRefusedAtLoad) {
    const auto& c = GetParam();
    TempDir dir;
    ModelBuilder b("Broken");
    auto& f = b.function();
    f.input("x", {"fp32", {1}});
    const std::string type = std::string("tensor<") + c.dtype + ", [2]>";
    f.raw(type + " k = const()[val = " + type + "([1, " + c.value + "])];");
    f.op("relu", {{"x", var("x")}}, {"fp32", {1}}, "y");
    f.output("y");
    fs::path folder = b.write(dir.path());
    try {
        Model::load(folder);
        FAIL() << c.value << " loaded as " << c.dtype;
    } catch (const ModelError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(std::string("literal value ") + c.shown + " is out of range for " + c.dtype), std::string::npos)
            << what;
        EXPECT_NE(what.find("model 'Broken'"), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, LiteralOutOfRange,
                         ::testing::Values(OutOfRangeLiteral{"int32", "1e300", "1e+300"},
                                           OutOfRangeLiteral{"int32", "2147483648", "2147483648"},
                                           OutOfRangeLiteral{"int32", "-inf", "-inf"},
                                           OutOfRangeLiteral{"int8", "128", "128"},
                                           OutOfRangeLiteral{"uint8", "-1", "-1"},
                                           OutOfRangeLiteral{"int64", "4294967296", "4294967296"},
                                           OutOfRangeLiteral{"fp16", "70000", "70000"},
                                           OutOfRangeLiteral{"fp32", "1e39", "1e+39"}));

// A size the program leaves open may be declared as any size it could take, or as 0: open.
TEST(DeclaredShape, FillsASizeTheProgramLeavesOpen) {
    for (const char* declared : {"[7, 12]", "[0, 12]"}) {
        TempDir dir;
        fs::path folder = writeGoodModel(dir.path());
        replaceInFile(folder / "model.mil", "tensor<fp32, [1, 12]> x", "tensor<fp32, [?, 12]> x");
        replaceInFile(folder / "metadata.json", "\"shape\": \"[1, 12]\"", std::string("\"shape\": \"") + declared + "\"");
        const auto model = Model::load(folder);
        EXPECT_EQ(shapeText(model->modelDescription().input("x")->multiArrayConstraint->shape), declared);
    }
}

TEST(LiteralInRange, LimitsOfEachTypeLoad) {
    TempDir dir;
    ModelBuilder b("Limits");
    auto& f = b.function();
    f.input("x", {"fp32", {1}});
    f.constant("a", {"int32", {2}}, {-2147483648.0, 2147483647.0});
    f.constant("c", {"int8", {2}}, {-128, 127});
    f.constant("d", {"fp16", {3}}, {-65504, 65504, INFINITY});
    f.op("relu", {{"x", var("x")}}, {"fp32", {1}}, "y");
    f.output("y");
    EXPECT_NO_THROW(Model::load(b.write(dir.path())));
}

TEST(BrokenModel, WrongInputAtPredictionIsAnErrorNotACrash) {
    TempDir dir;
    auto model = Model::load(writeGoodModel(dir.path()));
    struct Bad {
        const char* what;
        DictionaryFeatureProvider input;
        const char* mentions;
    };
    std::vector<Bad> cases;
    cases.push_back({"missing", DictionaryFeatureProvider{}, "missing input 'x'"});
    cases.push_back({"shape", DictionaryFeatureProvider{{"x", MultiArray({1, 11}, MultiArrayDataType::Float32)}}, "[1, 11]"});
    DictionaryFeatureProvider notArray;
    notArray.set("x", FeatureValue(int64_t(3)));
    cases.push_back({"not an array", notArray, "multi-array"});
    for (const auto& c : cases) {
        try {
            model->prediction(c.input);
            ADD_FAILURE() << c.what << ": prediction succeeded";
        } catch (const ModelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("model 'Broken'"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
