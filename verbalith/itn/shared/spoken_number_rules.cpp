#include "verbalith/itn/shared/spoken_number_rules.hpp"

#include <algorithm>
#include <cctype>

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

bool isIn(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// A zero beside the joiner at the window's edge ("zero et cent", "cent et zero"): the
// readers add the zero into the number beside it, and the zero and the joiner are lost.
bool zeroBesideJoiner(const SpokenNumberRules& rules, std::string_view window) {
    if (rules.zeros.empty()) return false;
    const std::size_t firstEnd = window.find(' ');
    if (firstEnd == std::string_view::npos) return false;
    const std::size_t lastBegin = window.rfind(' ') + 1;
    const auto isZero = [&rules](std::string_view word) {
        return std::any_of(rules.zeros.begin(), rules.zeros.end(),
                           [word](std::string_view zero) { return equalsIgnoringAsciiCase(word, zero); });
    };
    const auto joinerAt = [&](std::size_t begin) {
        return window.size() > begin + rules.joiner.size() && window.compare(begin, rules.joiner.size(), rules.joiner) == 0;
    };
    if (joinerAt(firstEnd + 1) && window[firstEnd + 1 + rules.joiner.size()] == ' ' && isZero(window.substr(0, firstEnd))) {
        return true;
    }
    return lastBegin >= rules.joiner.size() + 2 && window[lastBegin - rules.joiner.size() - 2] == ' ' &&
           window.compare(lastBegin - rules.joiner.size() - 1, rules.joiner.size(), rules.joiner) == 0 &&
           isZero(window.substr(lastBegin));
}

}  // namespace

bool belongs_to_number(const SpokenNumberRules& rules, std::string_view previous, std::string_view word,
                       std::string_view next) {
    if (rules.ownRule) {
        if (const std::optional<bool> verdict = rules.ownRule(previous, word, next)) return *verdict;
    }
    if (isIn(rules.articles, word)) {
        const bool afterNumber = rules.isNumberWord(previous);
        if (rules.countsScale(word, next) && !afterNumber) return true;
        return rules.articleInsideNumber && (afterNumber || previous == rules.joiner || next == rules.joiner);
    }
    if (rules.isNumberWord(word)) return true;
    if (word == rules.joiner) return rules.joins(previous, next);
    if (isIn(rules.signs, word)) {
        return rules.opensSignedNumber(next) && !rules.isNumberWord(previous) && !isIn(rules.signIsAdverbAfter, previous);
    }
    return false;
}

bool strays_into_number(const SpokenNumberRules& rules, std::string_view window) {
    // Every window is asked: the words are cut at the single spaces the scanner joins them
    // with, and only an opening article or joiner (ASCII words all) is lower-cased.
    if (window.starts_with(", ")) window.remove_prefix(2);
    if (zeroBesideJoiner(rules, window)) return true;
    const auto isArticle = [&rules](std::string_view word) {
        return std::any_of(rules.articles.begin(), rules.articles.end(),
                           [word](std::string_view article) { return equalsIgnoringAsciiCase(word, article); });
    };
    const std::size_t firstEnd = window.find(' ');
    const std::string_view first = window.substr(0, firstEnd);
    if (firstEnd == std::string_view::npos) return isArticle(first);
    if (const std::size_t lastSpace = window.rfind(' '); equalsIgnoringAsciiCase(window.substr(lastSpace + 1), rules.joiner)) {
        // After a letter spelled alone the joiner is the next letter ("barra h o y", an
        // address's "/hoy"), no number's.
        const std::string_view head = window.substr(0, lastSpace);
        const std::size_t space = head.rfind(' ');
        const std::string_view previous = space == std::string_view::npos ? head : head.substr(space + 1);
        if (previous.size() != 1 || std::isalpha(static_cast<unsigned char>(previous[0])) == 0) return true;
    }
    const bool article = isArticle(first);
    if (!article && !equalsIgnoringAsciiCase(first, rules.joiner)) return false;
    const std::string_view rest = window.substr(firstEnd + 1);
    const std::string second = lowercase(rest.substr(0, rest.find(' ')));
    if (!article) return rules.isNumberWord(second);
    return rules.isNumberWord(second) && !rules.countsScale(asciiLowercase(first), second);
}

bool joiner_parts_numbers(const SpokenNumberRules& rules, std::string_view window) {
    // Asked of every window: the joiner is searched alone, its spaces checked after.
    const std::size_t length = rules.joiner.size();
    for (std::size_t at = window.find(rules.joiner, 1); at != std::string_view::npos; at = window.find(rules.joiner, at + 1)) {
        const std::size_t nextBegin = at + length + 1;
        if (window[at - 1] != ' ' || nextBegin >= window.size() || window[at + length] != ' ') continue;
        const std::size_t before = at >= 2 ? window.rfind(' ', at - 2) : std::string_view::npos;
        const std::size_t previousBegin = before == std::string_view::npos ? 0 : before + 1;
        const std::string previous = lowercase(window.substr(previousBegin, at - 1 - previousBegin));
        std::string next = lowercase(window.substr(nextBegin, window.find(' ', nextBegin) - nextBegin));
        // The words of a hyphenated number: its first ("cent-deux") stands beside the joiner.
        if (const std::size_t hyphen = next.find('-'); hyphen != std::string::npos) next.resize(hyphen);
        // Before an article the readers' own rules decide ("mille et une nuits").
        if (isIn(rules.articles, next)) continue;
        if (rules.isNumberWord(previous) && rules.isNumberWord(next) && !rules.joins(previous, next)) return true;
    }
    return false;
}

NumberPiece scale_piece(Int128 value) {
    const NumberPiece::Kind kind = value == 100    ? NumberPiece::Kind::hundred
                                   : value == 1000 ? NumberPiece::Kind::thousand
                                                   : NumberPiece::Kind::scale;
    return {kind, value};
}

std::optional<Int128> read_number_pieces(std::span<const NumberPiece> pieces) {
    Int128 total = 0, thousands = 0, low = 0;
    std::optional<Int128> room, lastScale;  // no limit before the first piece of a group
    for (const NumberPiece& piece : pieces) {
        switch (piece.kind) {
        case NumberPiece::Kind::count:
            if ((room && piece.value >= *room) || __builtin_add_overflow(low, piece.value, &low)) return std::nullopt;
            room = piece.room;
            break;
        case NumberPiece::Kind::hundred:
            if (low >= 100) return std::nullopt;
            low = std::max(low, Int128(1)) * 100;
            room = 100;
            break;
        case NumberPiece::Kind::thousand:
            if (thousands != 0) return std::nullopt;
            thousands = std::max(low, Int128(1)) * 1000;
            low = 0;
            room = 1000;
            break;
        case NumberPiece::Kind::scale: {
            // A group with thousands in it closes a scale a thousand times larger: "mil
            // millones" is a milliard, and millions may follow it.
            const Int128 reach = thousands != 0 ? piece.value * 1000 : piece.value;
            Int128 part = 0;
            if ((lastScale && reach >= *lastScale) ||
                __builtin_mul_overflow(std::max(thousands + low, Int128(1)), piece.value, &part) ||
                __builtin_add_overflow(total, part, &total)) {
                return std::nullopt;
            }
            lastScale = reach;
            thousands = low = 0;
            room.reset();
            break;
        }
        }
    }
    Int128 sum = 0;
    if (__builtin_add_overflow(total, thousands + low, &sum)) return std::nullopt;
    return sum;
}

std::optional<std::string> signed_number(std::string_view text, std::span<const std::string_view> signs,
                                         std::optional<Int128> (*reader)(std::string_view words)) {
    bool negative = false;
    for (const std::string_view sign : signs) {
        if (text.size() > sign.size() && text.starts_with(sign) && text[sign.size()] == ' ') {
            negative = true;
            text.remove_prefix(sign.size() + 1);
            break;
        }
    }
    const std::optional<Int128> value = reader(text);
    if (!value) return std::nullopt;
    return (negative ? "-" : "") + decimalString(*value);
}

}  // namespace verbalith::itn
