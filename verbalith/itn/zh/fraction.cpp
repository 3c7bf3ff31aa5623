#include "verbalith/itn/zh/fraction.hpp"

#include "verbalith/itn/zh/cardinal.hpp"

namespace verbalith::itn::zh::fraction {

namespace {

using cardinal::CharText;

// The first character of the numeral run that ends at `end`, not before `from`.
std::size_t runStart(const CharText& t, std::size_t from, std::size_t end) {
    while (end > from && cardinal::is_zh_numeral_char(t.chars[end - 1])) --end;
    return end;
}

std::optional<std::int64_t> read(const CharText& t, std::size_t from, std::size_t to) {
    return cardinal::zh_to_number(std::u32string_view(t.chars).substr(from, to - from));
}

}  // namespace

std::string process(std::string_view text) {
    // Most texts hold no 分之: nothing to write, and no need to split them into characters.
    if (text.find("分之") == std::string_view::npos) return std::string(text);
    const CharText t(text);
    std::string out;
    std::size_t done = 0;  // characters already written
    std::size_t i = 0;
    while (i + 1 < t.size()) {
        if (t.chars[i] != U'分' || t.chars[i + 1] != U'之') {
            ++i;
            continue;
        }
        const std::size_t denominatorStart = runStart(t, done, i);
        std::size_t numeratorEnd = i + 2;
        while (numeratorEnd < t.size() && cardinal::is_zh_numeral_char(t.chars[numeratorEnd])) ++numeratorEnd;
        const std::optional<std::int64_t> denominator = read(t, denominatorStart, i);
        const std::optional<std::int64_t> numerator = read(t, i + 2, numeratorEnd);
        if (!denominator || !numerator) {
            i += 2;  // copied with the text around it
            continue;
        }
        std::string written = std::to_string(*numerator) + "/" + std::to_string(*denominator);
        // "百分之五十" is a percentage, written 50%; "百分之三点五" is 3.5%.
        if (i == denominatorStart + 1 && (t.chars[denominatorStart] == U'百' || t.chars[denominatorStart] == U'佰')) {
            std::string digits;
            if (numeratorEnd + 1 < t.size() && t.chars[numeratorEnd] == U'点') {
                std::size_t k = numeratorEnd + 1;
                for (; k < t.size(); ++k) {
                    const std::optional<int> digit = cardinal::zh_digit_value(t.chars[k]);
                    if (!digit) break;
                    digits += static_cast<char>('0' + *digit);
                }
                if (!digits.empty()) numeratorEnd = k;
            }
            written = std::to_string(*numerator) + (digits.empty() ? "" : "." + digits) + "%";
        }
        std::size_t prefixEnd = denominatorStart;
        std::optional<std::int64_t> whole;
        std::size_t wholeStart = prefixEnd;
        if (prefixEnd > done && t.chars[prefixEnd - 1] == U'又') {
            wholeStart = runStart(t, done, prefixEnd - 1);
            if (wholeStart < prefixEnd - 1) whole = read(t, wholeStart, prefixEnd - 1);
        }
        // "负百分之二十" is -20%, "负三分之一" -1/3 (but "正负百分之二十" is plus or minus).
        const auto minusAt = [&](std::size_t k) {
            return (t.chars[k] == U'负' || t.chars[k] == U'負') && !(k > 0 && t.chars[k - 1] == U'正');
        };
        if (!whole && prefixEnd > done && minusAt(prefixEnd - 1)) {
            --prefixEnd;
            written.insert(0, "-");
        }
        if (whole) {
            out += t.slice(done, wholeStart);
            out += std::to_string(*whole) + "\xE5\x8F\x88";  // 又
        } else {
            out += t.slice(done, prefixEnd);
        }
        out += written;
        done = i = numeratorEnd;
    }
    out += t.slice(done, t.size());
    return out;
}

}  // namespace verbalith::itn::zh::fraction
