#include <cmath>
#include <cstdio>

#include "platform/ml/program.hpp"

namespace platform::ml {

namespace {

bool shortScalars(const Program& program) { return program.version != "1.0"; }

std::string typeText(const ValueType& type, bool shortScalar) {
    if (type.dims.empty() && shortScalar && type.kind == ValueType::Kind::Tensor) return elementTypeName(type.element);
    std::string s = "tensor<" + elementTypeName(type.element) + ", [";
    for (size_t k = 0; k < type.dims.size(); ++k) {
        if (k) s += ", ";
        s += type.dims[k] < 0 ? "?" : std::to_string(type.dims[k]);
    }
    s += "]>";
    return type.kind == ValueType::Kind::State ? "state<" + s + ">" : s;
}

std::string stringLiteral(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void payload(std::string& out, const Literal& literal, size_t dim, size_t& at) {
    if (dim == literal.type.dims.size()) {
        out += literal.type.element == ElementType::String ? stringLiteral(literal.strings.at(at))
                                                           : literalNumberText(literal.numbers.at(at), literal.type.element);
        ++at;
        return;
    }
    out += "[";
    for (int64_t k = 0; k < literal.type.dims[dim]; ++k) {
        if (k) out += ", ";
        payload(out, literal, dim + 1, at);
    }
    out += "]";
}

std::string literalText(const Literal& literal, bool shortScalar) {
    std::string out = typeText(literal.type, shortScalar) + "(";
    if (literal.blob) {
        ValueType path{ValueType::Kind::Tensor, ElementType::String, {}};
        ValueType offset{ValueType::Kind::Tensor, ElementType::UInt64, {}};
        out += "BLOBFILE(path = " + typeText(path, shortScalar) + "(" + stringLiteral(literal.blob->path) +
               "), offset = " + typeText(offset, shortScalar) + "(" + std::to_string(literal.blob->offset) + "))";
    } else {
        size_t at = 0;
        payload(out, literal, 0, at);
    }
    return out + ")";
}

std::string bindingText(const Binding& binding, bool shortScalar) {
    switch (binding.kind) {
        case Binding::Kind::Variable: return binding.name;
        case Binding::Kind::Literal: return literalText(*binding.literal, shortScalar);
        case Binding::Kind::List: {
            std::string out = "(";
            for (size_t k = 0; k < binding.items.size(); ++k) out += (k ? ", " : "") + bindingText(binding.items[k], shortScalar);
            return out + ")";
        }
    }
    return {};
}

}  // namespace

std::string literalNumberText(double value, ElementType type) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    if (isFloatType(type)) {
        std::snprintf(buffer, sizeof buffer, "%a", value);
    } else if (type == ElementType::Bool) {
        return value != 0 ? "true" : "false";
    } else {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);  // integers are whole: exact up to 2^53
    }
    return buffer;
}

std::string programText(const Program& program) {
    bool shortScalar = shortScalars(program);
    std::string out = "program(" + program.version + ")\n{\n";
    for (const auto& f : program.functions) {
        out += "    func " + f.name + "<" + f.opset + ">(";
        for (size_t k = 0; k < f.parameters.size(); ++k) {
            out += (k ? ", " : "") + typeText(f.parameters[k].type, shortScalar) + " " + f.parameters[k].name;
        }
        out += ") {\n";
        for (const auto& s : f.statements) {
            out += "            ";
            for (size_t k = 0; k < s.results.size(); ++k) {
                out += (k ? ", " : "") + typeText(s.results[k].type, shortScalar) + " " + s.results[k].name;
            }
            if (!s.results.empty()) out += " = ";
            // Constants keep their value among the attributes, as the compiler writes them.
            bool isConst = s.op == "const";
            std::string inputs, attributes;
            for (const auto& [name, binding] : s.arguments) {
                std::string& to = isConst && binding.kind == Binding::Kind::Literal ? attributes : inputs;
                to += (to.empty() ? "" : ", ") + name + " = " + bindingText(binding, shortScalar);
            }
            std::string debugName = s.results.empty() ? s.op : s.results[0].name;
            ValueType nameType{ValueType::Kind::Tensor, ElementType::String, {}};
            out += s.op + "(" + inputs + ")[name = " + typeText(nameType, shortScalar) + "(" +
                   stringLiteral(debugName) + ")" + (attributes.empty() ? "" : ", " + attributes) + "];\n";
        }
        out += "        } -> (";
        for (size_t k = 0; k < f.outputs.size(); ++k) out += (k ? ", " : "") + f.outputs[k];
        out += ");\n";
    }
    return out + "}\n";
}

}  // namespace platform::ml
