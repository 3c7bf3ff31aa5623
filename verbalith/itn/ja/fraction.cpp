#include "verbalith/itn/ja/fraction.hpp"

#include <cstdint>
#include <optional>

#include "verbalith/itn/ja/cardinal.hpp"

namespace verbalith::itn::ja::fraction {

namespace {

constexpr std::string_view marker = "分の";
constexpr std::string_view minus = "マイナス";

// The value of the numeral run that ends the text, with the text in front of it.
struct Tail {
    std::string_view front;
    std::uint64_t value;
};

std::optional<Tail> numberAtEnd(std::string_view text) {
    const std::size_t run = cardinal::trailing_numeral_run(text);
    if (run == 0) return std::nullopt;
    const std::optional<std::uint64_t> value = cardinal::kanji_to_number(text.substr(text.size() - run));
    if (!value) return std::nullopt;
    return Tail{text.substr(0, text.size() - run), *value};
}

// The text without a final マイナス, and whether it had one.
std::string_view withoutMinus(std::string_view text, bool& negative) {
    negative = text.ends_with(minus);
    return negative ? text.substr(0, text.size() - minus.size()) : text;
}

}  // namespace

std::string process(std::string_view text) {
    std::string out;
    std::size_t cursor = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, cursor)) {
        const std::string_view before = text.substr(cursor, at - cursor);
        const std::string_view after = text.substr(at + marker.size());
        const std::optional<Tail> denominator = numberAtEnd(before);
        const std::size_t numeratorRun = cardinal::leading_numeral_run(after);
        const std::optional<std::uint64_t> numerator =
            numeratorRun == 0 ? std::nullopt : cardinal::kanji_to_number(after.substr(0, numeratorRun));
        if (!denominator || !numerator) {
            out += before;
            out += marker;
            cursor = at + marker.size();
            continue;
        }
        const std::string fraction = std::to_string(*numerator) + "/" + std::to_string(denominator->value);
        std::string_view prefix = denominator->front;
        std::optional<Tail> whole;
        for (const std::string_view connector : {"と", "荷"}) {
            if (!prefix.ends_with(connector)) continue;
            whole = numberAtEnd(prefix.substr(0, prefix.size() - connector.size()));
            break;
        }
        bool negative = false;
        if (whole) {
            out += withoutMinus(whole->front, negative);
            out += (negative ? "-" : "") + std::to_string(whole->value) + " " + fraction;
        } else {
            out += withoutMinus(prefix, negative);
            out += (negative ? "-" : "") + fraction;
        }
        cursor = at + marker.size() + numeratorRun;
    }
    out += text.substr(cursor);
    return out;
}

}  // namespace verbalith::itn::ja::fraction
