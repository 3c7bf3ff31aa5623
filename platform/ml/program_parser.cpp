#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/ml/model_error.hpp"
#include "platform/ml/program.hpp"

namespace platform::ml {

namespace {

struct TypeName {
    const char* name;
    ElementType type;
    int bits;
};

constexpr TypeName typeNames[] = {
    {"fp16", ElementType::Float16, 16},   {"fp32", ElementType::Float32, 32},
    {"fp64", ElementType::Float64, 64},   {"bf16", ElementType::BFloat16, 16},
    {"fp8e4m3fn", ElementType::Float8E4M3, 8}, {"fp8e5m2", ElementType::Float8E5M2, 8},
    {"int4", ElementType::Int4, 4},       {"int8", ElementType::Int8, 8},
    {"int16", ElementType::Int16, 16},    {"int32", ElementType::Int32, 32},
    {"int64", ElementType::Int64, 64},    {"uint1", ElementType::UInt1, 1},
    {"uint2", ElementType::UInt2, 2},     {"uint3", ElementType::UInt3, 3},
    {"uint4", ElementType::UInt4, 4},     {"uint6", ElementType::UInt6, 6},
    {"uint8", ElementType::UInt8, 8},     {"uint16", ElementType::UInt16, 16},
    {"uint32", ElementType::UInt32, 32},  {"uint64", ElementType::UInt64, 64},
    {"bool", ElementType::Bool, 8},       {"string", ElementType::String, 0},
};

}  // namespace

std::optional<ElementType> elementTypeFromName(std::string_view name) {
    for (const auto& t : typeNames) {
        if (name == t.name) return t.type;
    }
    return std::nullopt;
}

std::string elementTypeName(ElementType type) {
    for (const auto& t : typeNames) {
        if (t.type == type) return t.name;
    }
    return "?";
}

int bitWidth(ElementType type) {
    for (const auto& t : typeNames) {
        if (t.type == type) return t.bits;
    }
    return 0;
}

bool isFloatType(ElementType type) {
    switch (type) {
        case ElementType::Float16: case ElementType::Float32: case ElementType::Float64:
        case ElementType::BFloat16: case ElementType::Float8E4M3: case ElementType::Float8E5M2:
            return true;
        default:
            return false;
    }
}

std::string ValueType::describe() const {
    std::string dimsText = "[";
    for (size_t i = 0; i < dims.size(); ++i) {
        if (i) dimsText += ", ";
        dimsText += dims[i] < 0 ? "?" : std::to_string(dims[i]);
    }
    dimsText += "]";
    std::string t = "tensor<" + elementTypeName(element) + ", " + dimsText + ">";
    if (kind == Kind::State) return "state<" + t + ">";
    if (kind == Kind::Other) return "(compound type)";
    return t;
}

const Function* Program::function(const std::string& name) const {
    for (const auto& f : functions) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

namespace {

enum class Tok { Ident, Number, String, Punct, Arrow, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    double number = 0;
    bool isInteger = false;
    int line = 1;
    int column = 1;
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            skipSpace();
            Token t;
            t.line = line_;
            t.column = int(pos_ - lineStart_) + 1;
            if (pos_ >= text_.size()) {
                out.push_back(t);
                return out;
            }
            char c = text_[pos_];
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t start = pos_;
                while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                               text_[pos_] == '_' || text_[pos_] == '@')) {
                    ++pos_;
                }
                t.kind = Tok::Ident;
                t.text = std::string(text_.substr(start, pos_ - start));
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       ((c == '-' || c == '+' || c == '.') && pos_ + 1 < text_.size() &&
                        (std::isalnum(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '.'))) {
                number(t);
            } else if (c == '"') {
                string(t);
            } else if (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
                t.kind = Tok::Arrow;
                t.text = "->";
                pos_ += 2;
            } else if (std::string_view("()[]{}<>,=;?").find(c) != std::string_view::npos) {
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++pos_;
            } else {
                fail(t, unexpected());
            }
            out.push_back(std::move(t));
        }
    }

private:
    // What stops the lexer, written so a terminal shows it: a byte that is not printable
    // ASCII (a byte order mark, a NUL, a byte of another encoding) by its value.
    std::string unexpected() const {
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (text_.substr(pos_).starts_with("\xEF\xBB\xBF")) return "unexpected byte order mark (EF BB BF)";
        if (c >= 0x20 && c < 0x7F) return std::string("unexpected character '") + char(c) + "'";
        static const char digits[] = "0123456789ABCDEF";
        return std::string("unexpected byte 0x") + digits[c >> 4] + digits[c & 15];
    }

    [[noreturn]] void fail(const Token& t, const std::string& message) {
        throw ModelError("model.mil line " + std::to_string(t.line) + ", column " + std::to_string(t.column) + ": " + message);
    }

    void skipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                lineStart_ = pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    void number(Token& t) {
        size_t start = pos_;
        if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
        // The token runs over every character a number can hold, then strtod
        // must consume all of it.
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            bool exponentSign = (c == '-' || c == '+') && pos_ > start &&
                                std::string_view("eEpP").find(text_[pos_ - 1]) != std::string_view::npos;
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || exponentSign) {
                ++pos_;
            } else {
                break;
            }
        }
        std::string s(text_.substr(start, pos_ - start));
        t.kind = Tok::Number;
        t.text = s;
        const char* begin = s.c_str();
        char* end = nullptr;
        t.number = std::strtod(begin, &end);
        if (end != begin + s.size()) fail(t, "malformed number '" + s + "'");
        bool hasFraction = s.find_first_of(".pPnNiI") != std::string::npos ||
                           (s.find_first_of("eE") != std::string::npos && s.find("0x") == std::string::npos &&
                            s.find("0X") == std::string::npos);
        t.isInteger = !hasFraction;
    }

    void string(Token& t) {
        ++pos_;
        std::string s;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                if (c == '\n') {
                    ++line_;
                    lineStart_ = pos_;
                }
                s += c;
            }
        }
        if (pos_ >= text_.size()) fail(t, "unterminated string");
        ++pos_;
        t.kind = Tok::String;
        t.text = std::move(s);
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
};

bool isTypeKeyword(const std::string& s) {
    return s == "tensor" || s == "state" || s == "dict" || s == "tuple" || s == "list" ||
           elementTypeFromName(s).has_value();
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Program program() {
        Program p;
        expectIdent("program");
        expect("(");
        if (peek().kind != Tok::Number) fail("expected a version number");
        p.version = next().text;
        expect(")");
        if (isPunct("[")) skipBalanced();
        expect("{");
        while (!isPunct("}")) {
            if (peek().kind == Tok::End) fail("unexpected end of text inside the program");
            p.functions.push_back(function());
        }
        expect("}");
        if (peek().kind != Tok::End) fail("text after the end of the program");
        return p;
    }

private:
    const Token& peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
    const Token& next() {
        const Token& t = t_[i_];
        if (i_ + 1 < t_.size()) ++i_;
        return t;
    }
    bool isPunct(const char* p, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Tok::Punct && t.text == p;
    }
    [[noreturn]] void fail(const std::string& message) const {
        const Token& t = peek();
        std::string near = t.kind == Tok::End ? "end of text" : "'" + t.text + "'";
        throw ModelError("model.mil line " + std::to_string(t.line) + ", column " + std::to_string(t.column) +
                         ": " + message + " (at " + near + ")");
    }
    void expect(const char* p) {
        if (!isPunct(p)) fail(std::string("expected '") + p + "'");
        next();
    }
    void expectIdent(const char* word) {
        if (peek().kind != Tok::Ident || peek().text != word) fail(std::string("expected '") + word + "'");
        next();
    }
    std::string ident() {
        if (peek().kind != Tok::Ident) fail("expected a name");
        return next().text;
    }

    // Argument lists, types and literals are read by recursion: a hostile
    // text nesting them a hundred thousand deep would exhaust the stack.
    static constexpr int maxNesting = 128;
    class Nested {
    public:
        explicit Nested(Parser& parser) : parser_(parser) {
            if (parser_.depth_ >= maxNesting) parser_.fail("nested deeper than " + std::to_string(maxNesting) + " levels");
            ++parser_.depth_;
        }
        ~Nested() { --parser_.depth_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& parser_;
    };

    // Skips one bracketed group ([...], (...), {...} or <...>) with everything nested in it.
    void skipBalanced() {
        std::vector<char> stack;
        do {
            const Token& t = next();
            if (t.kind == Tok::End) fail("unbalanced brackets");
            if (t.kind != Tok::Punct) continue;
            char c = t.text[0];
            if (c == '(' || c == '[' || c == '{' || c == '<') {
                stack.push_back(c);
            } else if (c == ')' || c == ']' || c == '}' || c == '>') {
                char open = c == ')' ? '(' : c == ']' ? '[' : c == '}' ? '{' : '<';
                if (stack.empty() || stack.back() != open) fail("unbalanced brackets");
                stack.pop_back();
            }
        } while (!stack.empty());
    }

    Function function() {
        Function f;
        f.line = peek().line;
        expectIdent("func");
        f.name = ident();
        expect("<");
        f.opset = ident();
        if (f.opset.rfind("ios", 0) == 0) f.opsetVersion = std::atoi(f.opset.c_str() + 3);
        expect(">");
        expect("(");
        while (!isPunct(")")) {
            NamedValue param;
            param.type = type();
            param.name = ident();
            f.parameters.push_back(std::move(param));
            if (!isPunct(")")) expect(",");
        }
        expect(")");
        if (isPunct("[")) skipBalanced();
        block(f);
        return f;
    }

    void block(Function& f) {
        expect("{");
        while (!isPunct("}")) {
            if (peek().kind == Tok::End) fail("unexpected end of text inside a function");
            f.statements.push_back(statement());
        }
        expect("}");
        if (peek().kind != Tok::Arrow) fail("expected '->'");
        next();
        expect("(");
        while (!isPunct(")")) {
            f.outputs.push_back(ident());
            if (!isPunct(")")) expect(",");
        }
        expect(")");
        expect(";");
    }

    Statement statement() {
        Statement s;
        s.line = peek().line;
        bool hasResults = !(peek().kind == Tok::Ident && isPunct("(", 1) && !isTypeKeyword(peek().text));
        if (hasResults) {
            bool wrapped = isPunct("(");
            if (wrapped) next();
            for (;;) {
                NamedValue r;
                r.type = type();
                r.name = ident();
                s.results.push_back(std::move(r));
                if (!isPunct(",")) break;
                next();
            }
            if (wrapped) expect(")");
            expect("=");
        }
        s.op = ident();
        expect("(");
        while (!isPunct(")")) {
            std::string name = ident();
            expect("=");
            s.arguments.emplace_back(std::move(name), binding());
            if (!isPunct(")")) expect(",");
        }
        expect(")");
        if (isPunct("[")) {
            next();
            while (!isPunct("]")) {
                std::string name = ident();
                expect("=");
                Binding b;
                b.kind = Binding::Kind::Literal;
                b.literal = std::make_shared<Literal>(typedLiteral());
                if (name != "name") s.arguments.emplace_back(std::move(name), std::move(b));
                if (!isPunct("]")) expect(",");
            }
            expect("]");
        }
        expect(";");
        return s;
    }

    Binding binding() {
        const Nested nested(*this);
        Binding b;
        if (isPunct("(")) {
            next();
            b.kind = Binding::Kind::List;
            while (!isPunct(")")) {
                b.items.push_back(binding());
                if (!isPunct(")")) expect(",");
            }
            next();
            return b;
        }
        if (peek().kind != Tok::Ident) fail("expected a variable or a literal");
        const std::string& word = peek().text;
        bool literal = (elementTypeFromName(word) && isPunct("(", 1)) ||
                       ((word == "tensor" || word == "state" || word == "dict" || word == "tuple" || word == "list") &&
                        isPunct("<", 1));
        if (literal) {
            b.kind = Binding::Kind::Literal;
            b.literal = std::make_shared<Literal>(typedLiteral());
        } else {
            b.kind = Binding::Kind::Variable;
            b.name = next().text;
        }
        return b;
    }

    ValueType type() {
        const Nested nested(*this);
        ValueType v;
        std::string word = ident();
        if (auto scalar = elementTypeFromName(word)) {
            v.element = *scalar;
            return v;
        }
        if (word == "tensor") {
            expect("<");
            std::string e = ident();
            auto et = elementTypeFromName(e);
            if (!et) fail("unknown element type '" + e + "'");
            v.element = *et;
            expect(",");
            expect("[");
            while (!isPunct("]")) {
                if (isPunct("?")) {
                    next();
                    v.dims.push_back(-1);
                } else {
                    const Token& d = peek();
                    if (d.kind != Tok::Number || !d.isInteger || d.number < 0 || d.number > 1e15) fail("expected a dimension");
                    v.dims.push_back(int64_t(next().number));
                }
                if (!isPunct("]")) expect(",");
            }
            expect("]");
            expect(">");
            return v;
        }
        if (word == "state") {
            expect("<");
            ValueType inner = type();
            expect(">");
            inner.kind = ValueType::Kind::State;
            return inner;
        }
        if (word == "dict" || word == "tuple" || word == "list") {
            if (!isPunct("<")) fail("expected '<'");
            skipBalanced();
            v.kind = ValueType::Kind::Other;
            return v;
        }
        i_ -= 1;
        fail("unknown type '" + word + "'");
    }

    Literal typedLiteral() {
        const Nested nested(*this);
        Literal lit;
        lit.line = peek().line;
        lit.type = type();
        if (lit.type.kind == ValueType::Kind::Other) {
            if (!isPunct("(")) fail("expected '('");
            skipBalanced();
            return lit;
        }
        expect("(");
        if (peek().kind == Tok::Ident && peek().text == "BLOBFILE") {
            next();
            expect("(");
            BlobRef ref;
            bool havePath = false, haveOffset = false;
            while (!isPunct(")")) {
                std::string key = ident();
                expect("=");
                Literal value = typedLiteral();
                if (key == "path" && value.strings.size() == 1) {
                    ref.path = value.strings[0];
                    havePath = true;
                } else if (key == "offset" && value.numbers.size() == 1 && value.numbers[0] >= 0 &&
                           value.numbers[0] < 0x1p64 && value.numbers[0] == std::floor(value.numbers[0])) {
                    // Any other number (huge, fractional, NaN) has no byte offset to convert to.
                    ref.offset = uint64_t(value.numbers[0]);
                    haveOffset = true;
                } else {
                    fail("malformed BLOBFILE argument '" + key + "'");
                }
                if (!isPunct(")")) expect(",");
            }
            next();
            if (!havePath || !haveOffset) fail("BLOBFILE needs a path and an offset");
            lit.blob = ref;
        } else {
            payload(lit);
            int64_t expected = 1;
            for (int64_t d : lit.type.dims) {
                if (d < 0) fail("a literal needs a fully known shape");
                // Each dimension may be up to 1e15: the product is checked, never wrapped.
                if (__builtin_mul_overflow(expected, d, &expected)) fail("the shape of " + lit.type.describe() + " is too large");
            }
            size_t got = lit.type.element == ElementType::String ? lit.strings.size() : lit.numbers.size();
            if (int64_t(got) != expected) {
                fail("literal holds " + std::to_string(got) + " values where " + lit.type.describe() + " needs " +
                     std::to_string(expected));
            }
        }
        expect(")");
        return lit;
    }

    void payload(Literal& lit) {
        const Nested nested(*this);
        if (isPunct("[")) {
            next();
            while (!isPunct("]")) {
                payload(lit);
                if (!isPunct("]")) expect(",");
            }
            next();
            return;
        }
        const Token& t = peek();
        if (t.kind == Tok::String) {
            if (lit.type.element != ElementType::String) fail("a string where a number is needed");
            lit.strings.push_back(next().text);
            return;
        }
        if (lit.type.element == ElementType::String) fail("expected a string");
        if (t.kind == Tok::Number) {
            double v = next().number;
            if (!isFloatType(lit.type.element) && v != std::floor(v)) fail("a fraction in an integer literal");
            lit.numbers.push_back(v);
            return;
        }
        if (t.kind == Tok::Ident) {
            std::string w = t.text;
            if (w == "true" || w == "false") {
                next();
                lit.numbers.push_back(w == "true" ? 1 : 0);
                return;
            }
            if (w == "inf" || w == "nan") {
                next();
                lit.numbers.push_back(w == "inf" ? std::numeric_limits<double>::infinity()
                                                 : std::numeric_limits<double>::quiet_NaN());
                return;
            }
        }
        fail("expected a literal value");
    }

    std::vector<Token> t_;
    size_t i_ = 0;
    int depth_ = 0;
};

}  // namespace

Program parseProgram(std::string_view text) {
    Lexer lexer(text);
    Parser parser(lexer.run());
    return parser.program();
}

}  // namespace platform::ml
