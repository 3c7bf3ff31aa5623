#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "platform/ml/model.hpp"
#include "platform/ml/model_package.hpp"
#include "platform/ml/model_specification.pb.h"
#include "test_support/ml/model_builder.hpp"

using namespace platform::ml;
using namespace test_support::ml;
namespace pb = quorvane::ml::spec;

namespace {

MultiArray array(std::vector<int64_t> shape, uint32_t seed, MultiArrayDataType type = MultiArrayDataType::Float32) {
    MultiArray a(shape, type);
    auto v = randomValues(size_t(a.count()), seed);
    a.assign(std::vector<float>(v.begin(), v.end()));
    return a;
}

// Every file of a folder with its content, to show a package is left as it was.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::error_code loop;  // a link that cannot be resolved is no file to keep
        if (e.is_regular_file(loop)) files[e.path().lexically_relative(folder).string()] = readFileBytes(e.path());
    }
    return files;
}

// Compiled results go to $TMPDIR: each test points it at its own empty folder.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", tmp_.path().c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp_) {
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    bool nothingCompiled() const { return std::filesystem::is_empty(tmp_.path()); }

    TempDir dir_;
    TempDir tmp_;
    std::optional<std::string> oldTmp_;
};

struct Fixture {
    const char* name;
    std::function<void(ModelBuilder&)> build;
    std::function<std::map<std::string, MultiArray>()> inputs;
    Dialect dialect = Dialect::Program13;
    const char* opset = "ios18";
    bool stateful = false;
};

std::vector<Fixture> fixtures() {
    return {
        {"Mlp",
         [](ModelBuilder& b) {
             auto& f = b.function();
             f.input("x", {"fp32", {1, 8}});
             f.constant("w1", {"fp32", {16, 8}}, randomValues(128, 1));
             f.constant("b1", {"fp32", {16}}, randomValues(16, 2));
             f.op("linear", {{"x", var("x")}, {"weight", var("w1")}, {"bias", var("b1")}}, {"fp32", {1, 16}}, "h");
             f.op("relu", {{"x", var("h")}}, {"fp32", {1, 16}}, "y");
             f.output("y");
             b.userMetadata("com.example.note", "tiny");
         },
         [] { return std::map<std::string, MultiArray>{{"x", array({1, 8}, 3)}}; }, Dialect::Program10, "ios16"},
        {"HalfWeights",
         [](ModelBuilder& b) {
             auto& f = b.function();
             f.input("x", {"fp16", {2, 12}});
             f.constant("w", {"fp16", {6, 12}}, randomValues(72, 4));
             f.constant("bias", {"fp16", {6}}, {0.5, -1, 2, 0.25, 0, 3});  // inline fp16 bytes
             f.op("linear", {{"x", var("x")}, {"weight", var("w")}, {"bias", var("bias")}}, {"fp16", {2, 6}}, "lin");
             f.op("mul", {{"x", var("lin")}, {"y", f16(0.5)}}, {"fp16", {2, 6}}, "y");
             f.output("y");
         },
         [] { return std::map<std::string, MultiArray>{{"x", array({2, 12}, 5, MultiArrayDataType::Float16)}}; }},
        {"ConcatAndScalars",
         [](ModelBuilder& b) {
             auto& f = b.function();
             f.input("a", {"fp32", {2, 3}});
             f.input("b", {"fp32", {2, 2}});
             f.constant("axis", {"int32", {}}, {1});
             f.constant("empty", {"fp32", {2, 0}}, {});
             f.op("concat", {{"values", list({"a", "b", "empty"})}, {"axis", var("axis")}, {"interleave", boolean(false)}},
                  {"fp32", {2, 5}}, "c");
             f.op("reshape", {{"x", var("c")}, {"shape", i32s({5, 2})}}, {"fp32", {5, 2}}, "y");
             f.output("y");
         },
         [] {
             return std::map<std::string, MultiArray>{{"a", array({2, 3}, 6)}, {"b", array({2, 2}, 7)}};
         }},
        {"Int8Weights",
         [](ModelBuilder& b) {
             auto& f = b.function();
             f.input("x", {"fp32", {3, 12}});
             std::vector<double> q;
             for (int k = 0; k < 12; ++k) q.push_back(k * 9 - 50);
             f.constant("q", {"int8", {12}}, q);
             f.op("cast", {{"x", var("q")}, {"dtype", str("fp32")}}, {"fp32", {12}}, "w");
             f.op("mul", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {3, 12}}, "y");
             f.output("y");
         },
         [] { return std::map<std::string, MultiArray>{{"x", array({3, 12}, 8)}}; }},
        {"Accumulator",
         [](ModelBuilder& b) {
             auto& f = b.function();
             f.state("acc", {"fp16", {1, 4}});
             f.input("x", {"fp16", {1, 4}});
             f.op("read_state", {{"input", var("acc")}}, {"fp16", {1, 4}}, "old");
             f.op("add", {{"x", var("old")}, {"y", var("x")}}, {"fp16", {1, 4}}, "sum");
             f.ops("write_state", {{"data", var("sum")}, {"input", var("acc")}}, {});
             f.op("read_state", {{"input", var("acc")}}, {"fp16", {1, 4}}, "y");
             f.output("y");
         },
         [] { return std::map<std::string, MultiArray>{{"x", array({1, 4}, 9, MultiArrayDataType::Float16)}}; },
         Dialect::Program13, "ios18", true},
        {"TwoFunctions",
         [](ModelBuilder& b) {
             std::vector<float> w(20);
             for (size_t k = 0; k < w.size(); ++k) w[k] = float(k) / 4;
             uint64_t offset = b.weights().addFloat32(w);
             auto& second = b.function("second");
             second.input("x", {"fp32", {20}});
             second.blobConstant("w", {"fp32", {20}}, offset);
             second.op("sub", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {20}}, "y");
             second.output("y");
             auto& first = b.function("first");
             first.input("x", {"fp32", {20}});
             first.blobConstant("w", {"fp32", {20}}, offset);
             first.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {20}}, "y");
             first.output("y");
             b.defaultFunction("first");
         },
         [] { return std::map<std::string, MultiArray>{{"x", array({20}, 10)}}; }},
    };
}

std::shared_ptr<FeatureProvider> predict(const Model& model, const Fixture& f, State* state) {
    DictionaryFeatureProvider in;
    for (const auto& [name, value] : f.inputs()) in.set(name, value);
    return state ? model.prediction(in, *state) : model.prediction(in);
}

class PackageFixtures : public PackageTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(PackageFixtures, CompiledPackageGivesTheSameOutputsAsTheFolder) {
    Fixture f = fixtures()[GetParam()];
    ModelBuilder b(f.name, f.dialect, f.opset);
    f.build(b);
    auto folder = b.write(dir_.path());
    auto package = b.writePackage(dir_.path());
    auto before = snapshot(package);

    auto compiled = Model::compileModel(package);
    EXPECT_EQ(compiled.filename(), std::string(f.name) + ".mlmodelc");
    EXPECT_EQ(compiled.parent_path().parent_path(), tmp_.path());
    struct stat st {};
    ASSERT_EQ(::stat(compiled.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(snapshot(package), before) << "the package was changed";
    for (const char* file : {"model.mil", "metadata.json", "coremldata.bin"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(compiled / file)) << file;
    }
    // The compiled folder stands on its own.
    std::filesystem::remove_all(package);

    auto fromFolder = Model::load(folder);
    auto fromPackage = Model::load(compiled);
    EXPECT_EQ(fromPackage->name(), f.name);
    EXPECT_EQ(fromPackage->functionName(), fromFolder->functionName());
    EXPECT_EQ(fromPackage->modelDescription().metadata, fromFolder->modelDescription().metadata);
    // A package keeps its functions in a map: the same names, in name order.
    auto names = fromFolder->modelDescription().functionNames;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(fromPackage->modelDescription().functionNames, names);
    auto stateA = f.stateful ? fromFolder->makeState() : nullptr;
    auto stateB = f.stateful ? fromPackage->makeState() : nullptr;
    for (int call = 0; call < (f.stateful ? 2 : 1); ++call) {
        auto expected = predict(*fromFolder, f, stateA.get());
        auto got = predict(*fromPackage, f, stateB.get());
        for (const auto& o : fromFolder->modelDescription().outputs) {
            MultiArray e = *expected->featureValue(o.name)->multiArrayValue();
            MultiArray g = *got->featureValue(o.name)->multiArrayValue();
            ASSERT_EQ(g.shape(), e.shape()) << o.name;
            ASSERT_EQ(g.dataType(), e.dataType()) << o.name;
            for (int64_t k = 0; k < e.count(); ++k) EXPECT_EQ(g.value(k), e.value(k)) << o.name << "[" << k << "]";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PackageFixtures, ::testing::Range<size_t>(0, fixtures().size()),
                         [](const auto& info) { return std::string(fixtures()[info.param].name); });

// A small valid package whose parts the error cases below spoil.
std::filesystem::path tinyPackage(const std::filesystem::path& parent, const std::string& opset = "ios18",
                                  std::function<void(FunctionBuilder&)> extra = {}) {
    ModelBuilder b("Tiny", Dialect::Program13, opset);
    auto& f = b.function();
    f.input("x", {"fp32", {1, 12}});
    f.constant("w", {"fp32", {12}}, randomValues(12, 11));
    f.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {1, 12}}, "y");
    if (extra) extra(f);
    f.output("y");
    return b.writePackage(parent);
}

// The tiny package with one of its files replaced by a link to itself.
std::filesystem::path tinyPackageLinkingToItself(const std::filesystem::path& parent, const std::string& file) {
    auto p = tinyPackage(parent);
    std::filesystem::remove(p / file);
    std::filesystem::create_symlink(std::filesystem::path(file).filename(), p / file);
    return p;
}

pb::Model readSpecification(const std::filesystem::path& package) {
    pb::Model m;
    EXPECT_TRUE(m.ParseFromString(readFileBytes(package / "Data/com.apple.CoreML/model.mlmodel")));
    return m;
}

void writeSpecification(const std::filesystem::path& package, const pb::Model& m) {
    writeFileBytes(package / "Data/com.apple.CoreML/model.mlmodel", m.SerializeAsString());
}

pb::Block& mainBody(pb::Model& m) {
    auto& function = (*m.mutable_mlprogram()->mutable_functions())["main"];
    return (*function.mutable_block_specializations())[function.opset()];
}

struct BrokenPackageCase {
    const char* name;
    std::function<std::filesystem::path(const std::filesystem::path&)> make;
    const char* message;
};

class BrokenPackages : public PackageTest, public ::testing::WithParamInterface<BrokenPackageCase> {};

TEST_P(BrokenPackages, AreRefusedNamingTheProblemAndNothingIsWritten) {
    auto package = GetParam().make(dir_.path());
    auto before = snapshot(package);
    try {
        Model::compileModel(package);
        FAIL() << "compiled a broken package";
    } catch (const ModelError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("Failed to compile model 'Tiny'"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
    EXPECT_TRUE(nothingCompiled());
    EXPECT_EQ(snapshot(package), before);
}

const BrokenPackageCase brokenCases[] = {
    {"MissingManifest",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         std::filesystem::remove(p / "Manifest.json");
         return p;
     },
     "Manifest.json is missing"},
    {"ManifestNotJson",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         writeFileBytes(p / "Manifest.json", "{\"fileFormatVersion\": ");
         return p;
     },
     "Manifest.json is not valid JSON"},
    {"NewerFormat",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = nlohmann::json::parse(readFileBytes(p / "Manifest.json"));
         m["fileFormatVersion"] = "2.0.0";
         writeFileBytes(p / "Manifest.json", m.dump());
         return p;
     },
     "file format version 2.0.0 is not supported"},
    {"RootModelNotListed",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = nlohmann::json::parse(readFileBytes(p / "Manifest.json"));
         m["rootModelIdentifier"] = "00000000-0000-0000-0000-000000000000";
         writeFileBytes(p / "Manifest.json", m.dump());
         return p;
     },
     "root model '00000000-0000-0000-0000-000000000000' is not listed"},
    {"RootModelLeavesThePackage",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = nlohmann::json::parse(readFileBytes(p / "Manifest.json"));
         std::string root = m["rootModelIdentifier"];
         m["itemInfoEntries"][root]["path"] = "../../Tiny.mlpackage/Data/com.apple.CoreML/model.mlmodel";
         writeFileBytes(p / "Manifest.json", m.dump());
         return p;
     },
     "leaves the package"},
    {"RootModelLinkedOutside",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         writeFileBytes(dir / "outside.mlmodel", readFileBytes(p / "Data/com.apple.CoreML/model.mlmodel"));
         std::filesystem::remove(p / "Data/com.apple.CoreML/model.mlmodel");
         std::filesystem::create_symlink(dir / "outside.mlmodel", p / "Data/com.apple.CoreML/model.mlmodel");
         return p;
     },
     "leaves the package"},
    {"RootModelLinksToItself",
     [](const auto& dir) { return tinyPackageLinkingToItself(dir, "Data/com.apple.CoreML/model.mlmodel"); },
     "model.mlmodel cannot be resolved: a loop of symbolic links"},
    {"WeightFileLinksToItself",
     [](const auto& dir) { return tinyPackageLinkingToItself(dir, "Data/com.apple.CoreML/weights/weight.bin"); },
     "weight.bin cannot be resolved: a loop of symbolic links"},
    {"MissingSpecification",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         std::filesystem::remove(p / "Data/com.apple.CoreML/model.mlmodel");
         return p;
     },
     "model.mlmodel is missing"},
    {"SpecificationNotProtobuf",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         writeFileBytes(p / "Data/com.apple.CoreML/model.mlmodel", std::string("\xff\xff\xff\xff garbage", 12));
         return p;
     },
     "not a valid model specification"},
    {"NoProgram",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         m.clear_mlprogram();
         writeSpecification(p, m);
         return p;
     },
     "contains no program"},
    {"NeuralNetwork",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         m.set_neuralnetwork("");
         writeSpecification(p, m);
         return p;
     },
     "model kind 'neuralNetwork' is not supported, only ML programs are"},
    {"UnknownOpset",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         auto& function = (*m.mutable_mlprogram()->mutable_functions())["main"];
         function.set_opset("CoreML12");
         writeSpecification(p, m);
         return p;
     },
     "function 'main' uses unknown opset 'CoreML12'"},
    {"NoBodyForOpset",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         auto& function = (*m.mutable_mlprogram()->mutable_functions())["main"];
         function.set_opset("CoreML7");
         writeSpecification(p, m);
         return p;
     },
     "function 'main' has no body for opset 'CoreML7'"},
    {"BlobOffsetPastTheEnd",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         for (auto& op : *mainBody(m).mutable_operations()) {
             if (op.type() == "const") (*op.mutable_attributes())["val"].mutable_blobfilevalue()->set_offset(4096);
         }
         writeSpecification(p, m);
         return p;
     },
     "offset 4096"},
    {"BlobPathLeavesThePackage",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         for (auto& op : *mainBody(m).mutable_operations()) {
             if (op.type() == "const") {
                 (*op.mutable_attributes())["val"].mutable_blobfilevalue()->set_filename("@model_path/../../../weight.bin");
             }
         }
         writeSpecification(p, m);
         return p;
     },
     "leaves the package"},
    {"UnknownOps",
     [](const auto& dir) {
         return tinyPackage(dir, "ios18", [](FunctionBuilder& f) {
             f.op("frobnicate", {{"x", var("y")}}, {"fp32", {1, 12}}, "z");
             f.op("transmogrify", {{"x", var("z")}}, {"fp32", {1, 12}}, "z2");
         });
     },
     "uses ops this runtime does not have: 'frobnicate', 'transmogrify'"},
    {"DescriptionDisagrees",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         m.mutable_description()->mutable_input(0)->mutable_type()->mutable_multiarraytype()->set_datatype(
             pb::ArrayFeatureType::INT32);
         writeSpecification(p, m);
         return p;
     },
     "declares input 'x' as Int32"},
    {"NameThatIsNotAnIdentifier",
     [](const auto& dir) {
         auto p = tinyPackage(dir);
         auto m = readSpecification(p);
         mainBody(m).mutable_operations(1)->mutable_outputs(0)->set_name("y) -> (x");
         writeSpecification(p, m);
         return p;
     },
     "not a valid name"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPackages, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An offset the program's text cannot hold exactly is refused at translation,
// not rounded to another offset or written as text that does not read back.
TEST_F(PackageTest, WeightOffsetsPastAnyFileAreRefusedAtTranslation) {
    for (const uint64_t offset : {(uint64_t(1) << 53) + 1, UINT64_MAX}) {
        auto m = readSpecification(tinyPackage(dir_.path() / std::to_string(offset)));
        for (auto& op : *mainBody(m).mutable_operations()) {
            if (op.type() == "const") (*op.mutable_attributes())["val"].mutable_blobfilevalue()->set_offset(offset);
        }
        try {
            const ModelSpecification spec = parseModelSpecification(m.SerializeAsString());
            ADD_FAILURE() << "translated offset " << offset << " as:\n" << programText(spec.program);
        } catch (const ModelError& e) {
            EXPECT_NE(std::string(e.what()).find("weight offset " + std::to_string(offset)), std::string::npos) << e.what();
        }
    }
}

TEST_F(PackageTest, UnknownFieldsAreIgnored) {
    auto package = tinyPackage(dir_.path());
    auto path = package / "Data/com.apple.CoreML/model.mlmodel";
    // Field 9999 (varint 7) and field 9998 (a length-delimited blob), unknown to every schema.
    std::string extra = std::string("\xf8\xf0\x04\x07", 4) + std::string("\xf2\xf0\x04\x03xyz", 7);
    writeFileBytes(path, readFileBytes(path) + extra);
    auto compiled = Model::compileModel(package);
    auto model = Model::load(compiled);
    EXPECT_EQ(model->modelDescription().outputs.at(0).name, "y");
}

TEST_F(PackageTest, CompilesFromTheModelFileInsideThePackage) {
    auto package = tinyPackage(dir_.path());
    auto compiled = Model::compileModel(package / "Data/com.apple.CoreML/model.mlmodel");
    EXPECT_EQ(compiled.filename(), "Tiny.mlmodelc");
    EXPECT_TRUE(std::filesystem::is_regular_file(compiled / "weights/weight.bin"));
    EXPECT_EQ(Model::load(compiled)->name(), "Tiny");
}

TEST_F(PackageTest, OpsetNewerThanTheSpecificationVersionIsRefused) {
    auto package = tinyPackage(dir_.path());
    auto m = readSpecification(package);
    m.set_specificationversion(7);  // CoreML8 needs 9
    writeSpecification(package, m);
    try {
        Model::compileModel(package);
        FAIL() << "compiled";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than specification version 7"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(nothingCompiled());
}

}  // namespace
