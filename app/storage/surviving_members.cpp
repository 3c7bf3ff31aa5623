#include "app/storage/surviving_members.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json_reader.hpp"

namespace quorvane::storage {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The object made of text[0, end) closed with a brace, when it parses.
std::optional<platform::JsonValue> closedAt(std::string_view text, std::size_t end) {
    std::string closed(text.substr(0, end));
    closed += '}';
    try {
        auto value = platform::parseJson(closed);
        if (value.isObject()) return value;
    } catch (const platform::JsonError&) {
    }
    return std::nullopt;
}

}  // namespace

platform::JsonValue survivingMembers(std::string_view text) {
    try {
        auto whole = platform::parseJson(text);
        return whole.isObject() ? whole : platform::JsonValue::object();
    } catch (const platform::JsonError&) {
    }
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    if (start == text.size() || text[start] != '{') return platform::JsonValue::object();

    // The places where a member of the outer object ends: each comma between
    // them, and the text's end when the last value there ends whole.
    std::vector<std::size_t> ends;
    std::int64_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') ++depth;
        else if (c == '}' || c == ']') --depth;
        else if (c == ',' && depth == 1) ends.push_back(i);
        if (depth <= 0) {
            // The outer object closed, and what follows spoilt the text.
            if (c == '}') ends.push_back(i);
            break;
        }
    }
    std::size_t last = text.size();
    while (last > start && isSpace(text[last - 1])) --last;
    if (!inString && depth == 1 && last > start && !(text[last - 1] >= '0' && text[last - 1] <= '9')) {
        ends.push_back(last);
    }

    // If the members before one end all read, so do those before any earlier
    // end: the last end that reads is found by halving.
    std::optional<platform::JsonValue> best;
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (auto value = closedAt(text, ends[middle])) {
            best = std::move(value);
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return best ? std::move(*best) : platform::JsonValue::object();
}

}  // namespace quorvane::storage
