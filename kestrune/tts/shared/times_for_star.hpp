// A star written for times between two operands, as the sign ×, for the front ends that read a
// formula's signs (3*4, 2 * x, (a+b)*c).
//
//   timesForStar("3*4");          // "3×4"
//   timesForStar("int32 *p");     // unchanged: a pointer's
//
// Pure; any thread may call it.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

// A star written for times between two operands (3*4, 2 * x, (a+b)*c) as ×. An operand is a
// number or a lone letter, blanks on both sides or on neither, so a pointer's star beside a type or a name (char *name, int **argv),
// a pattern's (*.txt) and the stars of emphasis stay as written. Between lone letters in a text
// about patterns the star is a wildcard's (U*D); between words of Japanese or Chinese set apart by
// blanks it is a product only in a formula, an equals sign in its clause (総額 = 単価 * 数量), as
// elsewhere such a star is named (乘号 * 键, 以 * 开头).
inline std::string timesForStar(std::string_view text) {
    if (text.find('*') == std::string_view::npos) return std::string(text);
    enum class Operand { none, letter, other };
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto wordy = [&](std::size_t at) { return at < text.size() && (letter(text[at]) || digit(text[at]) || text[at] == '_'); };
    const auto ideographicAt = [&](std::size_t from) {
        std::size_t next = from;
        return from < text.size() && ideographic_pieces::isKanaOrHan(platform::unicode::decodeNext(text, next));
    };
    const auto ideographicBefore = [&](std::size_t end) {
        std::size_t at = end;
        return end > 0 && ideographic_pieces::isKanaOrHan(platform::unicode::decodePrevious(text, at));
    };
    // In the same clause: up to a full stop, a comma or a semicolon either way.
    const auto equalsInClause = [&](std::size_t star) {
        constexpr std::u32string_view ends = U"。，、；,;\n";
        std::size_t at = star;
        while (at > 0) {
            const char32_t c = platform::unicode::decodePrevious(text, at);
            if (c == U'=' || c == U'＝') return true;
            if (ends.find(c) != std::u32string_view::npos) break;
        }
        for (at = star + 1; at < text.size();) {
            const char32_t c = platform::unicode::decodeNext(text, at);
            if (c == U'=' || c == U'＝') return true;
            if (ends.find(c) != std::u32string_view::npos) break;
        }
        return false;
    };
    const auto operandBefore = [&](std::size_t star) {
        std::size_t at = star;
        while (at > 0 && text[at - 1] == ' ') --at;
        if (at == 0 || text[at - 1] == '*') return Operand::none;
        if (at < star && ideographicBefore(at)) return Operand::other;
        const char c = text[--at];
        if (c == ')') return Operand::other;
        if (letter(c)) return at == 0 || !wordy(at - 1) ? Operand::letter : Operand::none;
        if (!digit(c)) return Operand::none;
        while (at > 0 && (digit(text[at - 1]) || text[at - 1] == '.')) --at;
        return at == 0 || !wordy(at - 1) ? Operand::other : Operand::none;
    };
    const auto operandAfter = [&](std::size_t star) {
        std::size_t at = star + 1;
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size() || text[at] == '*') return Operand::none;
        if (at > star + 1 && ideographicAt(at)) return Operand::other;
        if (text[at] == '(') return Operand::other;
        if (letter(text[at])) return !wordy(at + 1) ? Operand::letter : Operand::none;
        if (!digit(text[at])) return Operand::none;
        while (at < text.size() && (digit(text[at]) || text[at] == '.')) ++at;
        return !wordy(at) ? Operand::other : Operand::none;
    };
    const auto aboutPatterns = [&] {
        constexpr std::string_view words[] = {"通配", "模式", "匹配", "ワイルドカード", "パターン", "マッチ", "wildcard", "pattern"};
        return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
    };
    std::optional<bool> patterns;
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t k = 0; k < text.size(); ++k) {
        bool times = false;
        // Blanks on one side only make a letter's mark (W* (…)) or a pointer's (x *p), no product.
        const bool blankBefore = k > 0 && text[k - 1] == ' ', blankAfter = k + 1 < text.size() && text[k + 1] == ' ';
        if (text[k] == '*' && (k == 0 || text[k - 1] != '*') && (k + 1 >= text.size() || text[k + 1] != '*') &&
            blankBefore == blankAfter) {
            const Operand before = operandBefore(k), after = operandAfter(k);
            times = before != Operand::none && after != Operand::none;
            if (times && before == Operand::letter && after == Operand::letter) {
                if (!patterns) patterns = aboutPatterns();
                times = !*patterns;
            }
            if (times && blankBefore && (ideographicBefore(k - 1) || ideographicAt(k + 2)))
                times = equalsInClause(k);
        }
        if (times) out += "×";
        else out += text[k];
    }
    return out;
}

}  // namespace kestrune::tts
