#include <gtest/gtest.h>

#include <cmath>

#include "platform/ml/model_error.hpp"
#include "platform/ml/program.hpp"

using namespace platform::ml;

namespace {

std::string wrap(const std::string& statement, const std::string& version = "1.3") {
    return "program(" + version + ")\n{\n    func main<ios18>(tensor<fp32, [2]> x) {\n            " + statement +
           "\n        } -> (x);\n}\n";
}

const platform::ml::Literal& constantValue(const Program& p) {
    const auto& args = p.functions.at(0).statements.at(0).arguments;
    for (const auto& [name, b] : args) {
        if (name == "val") return *b.literal;
    }
    throw std::runtime_error("no val");
}

struct LiteralCase {
    const char* text;
    std::vector<double> numbers;
};

class LiteralForms : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralForms, ParseToRowMajorNumbers) {
    Program p = parseProgram(wrap(GetParam().text));
    const platform::ml::Literal& l = constantValue(p);
    ASSERT_EQ(l.numbers.size(), GetParam().numbers.size());
    for (size_t k = 0; k < l.numbers.size(); ++k) {
        double want = GetParam().numbers[k];
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(l.numbers[k]));
        } else {
            EXPECT_EQ(l.numbers[k], want) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Literals, LiteralForms,
    ::testing::Values(
        LiteralCase{"fp16 e = const()[name = string(\"e\"), val = fp16(0x1.5p-17)];", {std::ldexp(21.0, -21)}},
        LiteralCase{"tensor<fp32, []> e = const()[name = tensor<string, []>(\"e\"), val = tensor<fp32, []>(-0x1p-1)];", {-0.5}},
        LiteralCase{"tensor<fp32, [2, 1]> c = const()[val = tensor<fp32, [2, 1]>([[0x1p-1], [0x1p-2]])];", {0.5, 0.25}},
        LiteralCase{"tensor<fp32, [2, 2]> c = const()[val = tensor<fp32, [2, 2]>([1.0, 2, 3e0, -4])];", {1, 2, 3, -4}},
        LiteralCase{"tensor<fp32, [3]> c = const()[val = tensor<fp32, [3]>([inf, -inf, nan])];", {INFINITY, -INFINITY, NAN}},
        LiteralCase{"tensor<bool, [2]> c = const()[val = tensor<bool, [2]>([false, true])];", {0, 1}},
        LiteralCase{"tensor<int32, [0]> c = const()[val = tensor<int32, [0]>([])];", {}},
        LiteralCase{"int32 c = const()[val = int32(-7)]; // a comment", {-7}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ProgramParser, ReadsStatementForms) {
    std::string text = R"(program(1.3)
[buildInfo = dict<string, string>({{"coremlc-version", "3600.25.1"}})]
{
    func main<ios18>(state<tensor<fp16, [1, 4]>> acc, tensor<fp32, [?, 4]> input_1@x) [FlexibleShapeInformation = tuple<tensor<string, []>, dict<tensor<string, []>, tensor<int32, [?]>>>((("DefaultShapes", {{"input_1@x", [1, 4]}}), ("RangeDims", {{"input_1@x", [[1, 4], [4, 4]]}})))] {
            (tensor<fp32, [?, 2]> a, tensor<fp32, [?, 2]> b) = split(axis = int32(-1), num_splits = int32(2), x = input_1@x)[name = string("s")];
            write_state(data = a, input = acc)[name = string("w")];
            tensor<fp32, [?, 4]> c = concat(axis = int32(1), values = (a, b))[];
            tensor<fp32, [?, 4]> d = mul(x = c, y = c);
        } -> (c, d);
}
)";
    Program p = parseProgram(text);
    ASSERT_EQ(p.version, "1.3");
    const Function& f = p.functions.at(0);
    EXPECT_EQ(f.opsetVersion, 18);
    ASSERT_EQ(f.parameters.size(), 2u);
    EXPECT_EQ(f.parameters[0].type.kind, ValueType::Kind::State);
    EXPECT_EQ(f.parameters[1].name, "input_1@x");
    EXPECT_EQ(f.parameters[1].type.dims, (std::vector<int64_t>{-1, 4}));
    ASSERT_EQ(f.statements.size(), 4u);
    EXPECT_EQ(f.statements[0].results.size(), 2u);
    EXPECT_TRUE(f.statements[1].results.empty());
    EXPECT_EQ(f.statements[2].arguments.back().second.kind, Binding::Kind::List);
    EXPECT_EQ(f.outputs, (std::vector<std::string>{"c", "d"}));
}

TEST(ProgramParser, SeveralFunctionsAndBlobReferences) {
    std::string text = R"(program(1.0)
{
    func a<ios16>(tensor<fp32, [1]> x) {
            tensor<fp32, [500]> w = const()[name = tensor<string, []>("w"), val = tensor<fp32, [500]>(BLOBFILE(path = tensor<string, []>("@model_path/weights/weight.bin"), offset = tensor<uint64, []>(64)))];
        } -> (x);
    func b<ios17>(tensor<fp32, [1]> x) {
        } -> (x);
}
)";
    Program p = parseProgram(text);
    ASSERT_EQ(p.functions.size(), 2u);
    ASSERT_NE(p.function("b"), nullptr);
    EXPECT_EQ(p.function("b")->opsetVersion, 17);
    const platform::ml::Literal& l = constantValue(p);
    ASSERT_TRUE(l.blob);
    EXPECT_EQ(l.blob->path, "@model_path/weights/weight.bin");
    EXPECT_EQ(l.blob->offset, 64u);
}

struct BadText {
    const char* text;
    const char* mentions;
};

class MalformedText : public ::testing::TestWithParam<BadText> {};

TEST_P(MalformedText, IsRefusedWithLineAndReason) {
    try {
        parseProgram(GetParam().text);
        FAIL() << "parsed: " << GetParam().text;
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("model.mil line"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedText,
    ::testing::Values(BadText{"", "expected 'program'"},
                      // An offset beyond 64 bits has no byte position.
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n tensor<fp32, [1]> w = const()[val = tensor<fp32, [1]>(BLOBFILE(path = "
                              "tensor<string, []>(\"@model_path/weights/weight.bin\"), offset = tensor<uint64, []>(648889000000000000000000000000000000000000)))];\n } -> ();\n}",
                              "malformed BLOBFILE argument 'offset'"}, BadText{"program(1.0) {", "end of text"},
                      BadText{"program(1.0)\n{\n func f<ios16>(tensor<fp33, [1]> x) {} -> (x);\n}", "unknown element type 'fp33'"},
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n tensor<fp32, [2]> c = const()[val = tensor<fp32, [2]>([1])];\n } -> ();\n}",
                              "holds 1 values"},
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n tensor<int32, [1]> c = const()[val = tensor<int32, [1]>([1.5])];\n } -> ();\n}",
                              "fraction"},
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n int32 c = const()[val = int32(1x)];\n } -> ();\n}",
                              "malformed number"},
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n string c = const()[val = string(\"open)];\n } -> ();\n}",
                              "unterminated string"},
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n tensor<fp32, [?]> c = const()[val = tensor<fp32, [?]>([1])];\n } -> ();\n}",
                              "fully known shape"},
                      // 2^32 x 2^32 elements: a wrapped product would read as 0 and match the empty list.
                      BadText{"program(1.0)\n{\n func f<ios16>() {\n tensor<int32, [4294967296, 4294967296]> c = const()[val = "
                              "tensor<int32, [4294967296, 4294967296]>([])];\n } -> ();\n}",
                              "is too large"},
                      BadText{"program(1.0)\n{\n func f<ios16>() [a = (] {} -> ();\n}", "unbalanced"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
