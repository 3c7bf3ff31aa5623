#include "platform/base/json_writer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/base/number_description.hpp"
#include "platform/unicode/utf8.hpp"

namespace platform {
namespace {

class Writer {
public:
    explicit Writer(const JsonWriteOptions& options) : options_(options) {}
    std::string out;

    void write(const JsonValue& value, int depth) {
        switch (value.kind()) {
        case JsonValue::Kind::null: out += "null"; break;
        case JsonValue::Kind::boolean: out += value.asBool() ? "true" : "false"; break;
        case JsonValue::Kind::integer: out += std::to_string(value.asInt64()); break;
        case JsonValue::Kind::number: writeNumber(value); break;
        case JsonValue::Kind::string: writeString(value.asString()); break;
        case JsonValue::Kind::array: writeArray(value.asArray(), depth); break;
        case JsonValue::Kind::object: writeObject(value.asObject(), depth); break;
        }
    }

private:
    const JsonWriteOptions& options_;

    void writeNumber(const JsonValue& value) {
        const double number = value.asDouble();
        if (!std::isfinite(number)) {
            throw JsonError("Unable to encode " + numberDescription(number) + " directly in JSON.");
        }
        out += value.isFloat32() ? jsonNumberText(static_cast<float>(number)) : jsonNumberText(number);
    }

    void writeString(const std::string& text) {
        static constexpr char hex[] = "0123456789abcdef";
        out += '"';
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                // Each byte of an ill-formed sequence becomes one U+FFFD; a real U+FFFD is kept.
                std::size_t next = i;
                const bool illFormed = platform::unicode::decodeNext(text, next) == 0xFFFD &&
                                       text.compare(i, next - i, "\xEF\xBF\xBD") != 0;
                if (illFormed) {
                    out += "\xEF\xBF\xBD";
                    ++i;
                } else {
                    out.append(text, i, next - i);
                    i = next;
                }
                continue;
            }
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += options_.escapeSlashes ? "\\/" : "/"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
        }
        out += '"';
    }

    void newline(int depth) {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void writeArray(const JsonValue::Array& items, int depth) {
        out += '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first) out += ',';
            first = false;
            if (options_.prettyPrinted) newline(depth + 1);
            write(item, depth + 1);
        }
        close(']', items.empty(), depth);
    }

    void writeObject(const JsonValue::Object& members, int depth) {
        std::vector<const std::pair<std::string, JsonValue>*> order;
        order.reserve(members.size());
        for (const auto& member : members) order.push_back(&member);
        if (options_.sortedKeys) {
            std::stable_sort(order.begin(), order.end(),
                             [](const auto* a, const auto* b) { return a->first < b->first; });
        }
        out += '{';
        bool first = true;
        for (const auto* member : order) {
            if (!first) out += ',';
            first = false;
            if (options_.prettyPrinted) newline(depth + 1);
            writeString(member->first);
            out += options_.prettyPrinted ? " : " : ":";
            write(member->second, depth + 1);
        }
        close('}', members.empty(), depth);
    }

    void close(char bracket, bool empty, int depth) {
        if (options_.prettyPrinted) {
            if (empty) out += '\n';
            newline(depth);
        }
        out += bracket;
    }
};

}  // namespace

std::string writeJson(const JsonValue& value, const JsonWriteOptions& options) {
    Writer writer(options);
    writer.write(value, 0);
    return std::move(writer.out);
}

}  // namespace platform
