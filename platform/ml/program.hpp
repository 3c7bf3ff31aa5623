#pragma once
// The parsed form of a model.mil text: functions, their statements and the
// literals written in them. Both text dialects parse to the same tree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ml {

enum class ElementType {
    Float16, Float32, Float64, BFloat16, Float8E4M3, Float8E5M2,
    Int4, Int8, Int16, Int32, Int64,
    UInt1, UInt2, UInt3, UInt4, UInt6, UInt8, UInt16, UInt32, UInt64,
    Bool, String
};

std::optional<ElementType> elementTypeFromName(std::string_view name);  // "fp16", "int32", ...
std::string elementTypeName(ElementType type);
bool isFloatType(ElementType type);
int bitWidth(ElementType type);  // storage bits in the weight file

struct ValueType {
    enum class Kind { Tensor, State, Other };
    Kind kind = Kind::Tensor;
    ElementType element = ElementType::Float32;
    std::vector<int64_t> dims;  // -1 where the text says '?'
    std::string describe() const;  // e.g. "tensor<fp16, [1, ?]>"
};

struct BlobRef {
    std::string path;
    uint64_t offset = 0;
};

struct Literal {
    ValueType type;
    std::vector<double> numbers;       // row-major; bools as 0/1
    std::vector<std::string> strings;  // string literals
    std::optional<BlobRef> blob;
    int line = 0;
};

struct Binding {
    enum class Kind { Variable, Literal, List };
    Kind kind = Kind::Variable;
    std::string name;
    std::shared_ptr<Literal> literal;
    std::vector<Binding> items;
};

struct NamedValue {
    ValueType type;
    std::string name;
};

struct Statement {
    std::vector<NamedValue> results;
    std::string op;
    std::vector<std::pair<std::string, Binding>> arguments;  // inputs and attributes (minus name)
    int line = 0;
};

struct Function {
    std::string name;
    std::string opset;    // "ios18"
    int opsetVersion = 0; // 18
    std::vector<NamedValue> parameters;
    std::vector<Statement> statements;
    std::vector<std::string> outputs;
    int line = 0;
};

struct Program {
    std::string version;
    std::vector<Function> functions;
    const Function* function(const std::string& name) const;
};

// Throws ModelError "model.mil line L, column C: ..." on malformed text.
Program parseProgram(std::string_view text);

// The model.mil text of a program, in the dialect its version names ("1.3"
// spells scalars short); parseProgram reads it back to the same tree. Names
// must be identifiers: the text does not quote them.
std::string programText(const Program& program);
// A number as a literal of the type spells it (hex floats, exact).
std::string literalNumberText(double value, ElementType type);

}  // namespace platform::ml
