#include "verbalith/itn/shared/numeral_idioms.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn {

namespace {

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

NumeralIdioms::NumeralIdioms(std::span<const std::string_view> words, bool (*isNumeral)(char32_t))
    : words_(words.begin(), words.end()), isNumeral_(isNumeral) {
    for (const std::string_view word : words) {
        const std::size_t count = characterCount(word);
        shortest_ = shortest_ == 0 ? count : std::min(shortest_, count);
        longest_ = std::max(longest_, count);
    }
}

std::string NumeralIdioms::rewriteAround(std::string_view text, const std::function<std::string(std::string_view)>& rewrite) const {
    std::string out;
    std::size_t pieceBegin = 0;
    // Byte offsets of the characters before the numeral (starts, nearest first) and of the
    // ends of the numeral and the characters after it.
    std::vector<std::size_t> starts, ends;
    const auto numeralAt = [&](std::size_t at) {
        if (at >= text.size()) return false;
        return isNumeral_(platform::unicode::decodeNext(text, at));
    };
    const auto numeralBefore = [&](std::size_t at) {
        if (at == 0) return false;
        return isNumeral_(platform::unicode::decodePrevious(text, at));
    };
    // A number before the idiom's first numeral with a unit of a date or a time, a point or
    // the mark of a fraction between: "五月三日月曜日" is a date, no crescent (三日月),
    // "七点一直線" a decimal, "四分の四拍子" a fraction.
    const auto afterNumberJoint = [&](std::size_t at) {
        if (at == 0) return false;
        char32_t joint = platform::unicode::decodePrevious(text, at);
        if ((joint == U'の' || joint == U'之') && at > 0) joint = platform::unicode::decodePrevious(text, at) == U'分' ? U'分' : 0;
        if (std::u32string_view(U"年月日時时分秒点點号號").find(joint) == std::u32string_view::npos || at == 0) return false;
        const char c = text[at - 1];
        return (c >= '0' && c <= '9') || numeralBefore(at);
    };
    for (std::size_t position = 0; position < text.size();) {
        // Every numeral is a three-byte character.
        if ((static_cast<unsigned char>(text[position]) & 0xF0) != 0xE0) {
            ++position;
            continue;
        }
        std::size_t next = position;
        if (!isNumeral_(platform::unicode::decodeNext(text, next))) {
            position = next;
            continue;
        }
        starts.assign(1, position);
        for (std::size_t at = position; starts.size() < longest_ && at > pieceBegin;) {
            platform::unicode::decodePrevious(text, at);
            starts.push_back(at);
        }
        ends.assign(1, next);
        for (std::size_t at = next; ends.size() < longest_ && at < text.size();) {
            platform::unicode::decodeNext(text, at);
            ends.push_back(at);
        }
        std::optional<std::pair<std::size_t, std::size_t>> idiom;
        for (std::size_t length = longest_; length >= shortest_ && length > 0 && !idiom; --length) {
            for (std::size_t before = 0; before < length && before < starts.size(); ++before) {
                const std::size_t after = length - 1 - before;
                if (after >= ends.size()) continue;
                const std::size_t begin = starts[before], end = ends[after];
                if (!words_.contains(text.substr(begin, end - begin))) continue;
                // A numeral at the idiom's edge must not go on into a number beside it.
                if ((numeralAt(begin) && (numeralBefore(begin) || afterNumberJoint(begin))) || (numeralBefore(end) && numeralAt(end)))
                    continue;
                idiom.emplace(begin, end);
                break;
            }
        }
        if (!idiom) {
            position = next;
            continue;
        }
        out += rewrite(text.substr(pieceBegin, idiom->first - pieceBegin));
        out += text.substr(idiom->first, idiom->second - idiom->first);
        position = pieceBegin = idiom->second;
    }
    if (pieceBegin == 0) return rewrite(text);
    out += rewrite(text.substr(pieceBegin));
    return out;
}

}  // namespace verbalith::itn
