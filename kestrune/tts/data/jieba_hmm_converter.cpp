#include "kestrune/tts/data/jieba_hmm_converter.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::JiebaHmmConverter {
namespace {

// The subset of Python literals the three files use: dicts, strings and numbers.
struct Value {
    std::variant<double, std::string, std::map<std::string, Value>> content;
};
using Dict = std::map<std::string, Value>;

class LiteralParser {
public:
    LiteralParser(std::string_view source, std::string_view name) : source_(source), name_(name) {}

    // The value assigned to P.
    Value parseAssignment() {
        const auto assignment = source_.find("P=");
        if (assignment == std::string_view::npos) fail("no assignment to P");
        position_ = assignment + 2;
        return parseValue();
    }

private:
    [[noreturn]] void fail(const std::string& fault) const {
        throw std::runtime_error(std::string(name_) + ": " + fault + " at byte " + std::to_string(position_));
    }

    char peek() {
        while (position_ < source_.size() && std::isspace(static_cast<unsigned char>(source_[position_]))) ++position_;
        if (position_ == source_.size()) fail("unexpected end");
        return source_[position_];
    }

    void expect(char wanted) {
        if (peek() != wanted) fail(std::string("expected '") + wanted + "'");
        ++position_;
    }

    Value parseValue() {
        const char next = peek();
        if (next == '{') {
            // The tables nest two deep; a bound keeps a damaged file from taking the stack.
            if (depth_ == maxDepth) fail("dicts nested more than " + std::to_string(maxDepth) + " deep");
            ++depth_;
            Value dict{parseDict()};
            --depth_;
            return dict;
        }
        if (next == '\'' || next == '"') return Value{parseString()};
        return Value{parseNumber()};
    }

    Dict parseDict() {
        expect('{');
        Dict dict;
        while (peek() != '}') {
            std::string key = parseString();
            expect(':');
            dict.insert_or_assign(std::move(key), parseValue());
            if (peek() == ',') ++position_;
        }
        ++position_;
        return dict;
    }

    std::string parseString() {
        const char quote = peek();
        if (quote != '\'' && quote != '"') fail("expected a string");
        ++position_;
        std::string text;
        while (true) {
            if (position_ >= source_.size()) fail("unterminated string");
            const char c = source_[position_++];
            if (c == quote) return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (position_ >= source_.size()) fail("unterminated escape");
            const char escaped = source_[position_++];
            if (escaped == 'u' || escaped == 'U') {
                const std::size_t digits = escaped == 'u' ? 4 : 8;
                if (position_ + digits > source_.size()) fail("short escape");
                const std::string hex(source_.substr(position_, digits));
                char* end = nullptr;
                const auto codePoint = std::strtoul(hex.c_str(), &end, 16);
                if (end != hex.c_str() + digits) fail("bad escape");
                platform::unicode::appendUtf8(text, static_cast<char32_t>(codePoint));
                position_ += digits;
            } else if (escaped == '\\' || escaped == '\'' || escaped == '"') {
                text += escaped;
            } else {
                fail("unsupported escape");
            }
        }
    }

    double parseNumber() {
        peek();
        const std::string rest(source_.substr(position_, 64));
        char* end = nullptr;
        const double value = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) fail("expected a number");
        position_ += static_cast<std::size_t>(end - rest.c_str());
        return value;
    }

    static constexpr int maxDepth = 16;

    std::string_view source_;
    std::string_view name_;
    std::size_t position_ = 0;
    int depth_ = 0;
};

constexpr const char* stateKeys[4] = {"B", "M", "E", "S"};  // begin, middle, end, single

double clamped(double value) {
    return value < -static_cast<double>(std::numeric_limits<float>::max()) ? MandarinJiebaHmmTables::unknownCharLogProb
                                                                           : value;
}

const Dict& asDict(const Value& value, std::string_view name) {
    if (const auto* dict = std::get_if<Dict>(&value.content)) return *dict;
    throw std::runtime_error(std::string(name) + ": expected a dict");
}

double asNumber(const Value& value, std::string_view name) {
    if (const auto* number = std::get_if<double>(&value.content)) return clamped(*number);
    throw std::runtime_error(std::string(name) + ": expected a number");
}

double number(const Dict& dict, const std::string& key, std::string_view name) {
    auto found = dict.find(key);
    return found == dict.end() ? MandarinJiebaHmmTables::unknownCharLogProb : asNumber(found->second, name);
}

}  // namespace

MandarinJiebaHmmTables tables(std::string_view startSource, std::string_view transSource, std::string_view emitSource) {
    const auto start = LiteralParser(startSource, "prob_start.py").parseAssignment();
    const auto trans = LiteralParser(transSource, "prob_trans.py").parseAssignment();
    const auto emit = LiteralParser(emitSource, "prob_emit.py").parseAssignment();

    MandarinJiebaHmmTables::Row startRow;
    std::array<MandarinJiebaHmmTables::Row, 4> transRows;
    MandarinJiebaHmmTables::Emissions emissions;
    const auto& startDict = asDict(start, "prob_start.py");
    const auto& transDict = asDict(trans, "prob_trans.py");
    const auto& emitDict = asDict(emit, "prob_emit.py");
    for (int from = 0; from < 4; ++from) {
        startRow[from] = number(startDict, stateKeys[from], "prob_start.py");
        static const Dict none;
        auto row = transDict.find(stateKeys[from]);
        const Dict& targets = row == transDict.end() ? none : asDict(row->second, "prob_trans.py");
        for (int to = 0; to < 4; ++to) transRows[from][to] = number(targets, stateKeys[to], "prob_trans.py");
    }
    for (int state = 0; state < 4; ++state) {
        auto column = emitDict.find(stateKeys[state]);
        if (column == emitDict.end()) continue;
        for (const auto& [character, value] : asDict(column->second, "prob_emit.py")) {
            auto [row, added] = emissions.try_emplace(character);
            if (added) row->second.fill(MandarinJiebaHmmTables::unknownCharLogProb);
            row->second[state] = asNumber(value, "prob_emit.py");
        }
    }
    return MandarinJiebaHmmTables(startRow, transRows, std::move(emissions));
}

}  // namespace kestrune::tts::JiebaHmmConverter
