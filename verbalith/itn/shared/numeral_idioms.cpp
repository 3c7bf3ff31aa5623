#include "verbalith/itn/shared/numeral_idioms.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn {

NumeralIdioms::NumeralIdioms(std::span<const std::string_view> words, bool (*isNumeral)(char32_t)) : isNumeral_(isNumeral) {
    std::vector<std::size_t> offsets;
    std::vector<char32_t> chars;
    // Most words give a key of their own: built at first use, the table grows without rehashing.
    byNumeralAndNext_.reserve(words.size());
    for (const std::string_view word : words) {
        offsets.clear();
        chars.clear();
        for (std::size_t at = 0; at < word.size();) {
            offsets.push_back(at);
            chars.push_back(platform::unicode::decodeNext(word, at));
        }
        offsets.push_back(word.size());
        for (std::size_t k = 0; k < chars.size(); ++k) {
            if (!isNumeral(chars[k]) || chars[k] >= numerals_.size()) continue;
            numerals_[chars[k]] = 1;
            leadingBytes_[(static_cast<unsigned char>(word[offsets[k]]) << 8) | static_cast<unsigned char>(word[offsets[k] + 1])] = 1;
            if (k + 1 < chars.size()) {
                byNumeralAndNext_[word.substr(offsets[k], offsets[k + 2] - offsets[k])].push_back({word, offsets[k]});
            } else if (k > 0) {
                byLastNumeral_[word.substr(offsets[k - 1], offsets[k + 1] - offsets[k - 1])].push_back({word, offsets[k]});
            }
        }
    }
    for (auto* table : {&byNumeralAndNext_, &byLastNumeral_}) {
        for (auto& [key, list] : *table) {
            std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.word.size() > b.word.size(); });
        }
    }
}

std::string NumeralIdioms::rewriteAround(std::string_view text, const std::function<std::string(std::string_view)>& rewrite) const {
    std::string out;
    std::size_t pieceBegin = 0;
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
    for (std::size_t position = 0; position + 3 <= text.size();) {
        // Every numeral is a three-byte character, decoded here on the path every character takes.
        const auto lead = static_cast<unsigned char>(text[position]);
        if ((lead & 0xF0) != 0xE0) {
            ++position;
            continue;
        }
        if (!leadingBytes_[(lead << 8) | static_cast<unsigned char>(text[position + 1])]) {
            position += 3;
            continue;
        }
        const char32_t c = static_cast<char32_t>(((lead & 0x0F) << 12) | ((static_cast<unsigned char>(text[position + 1]) & 0x3F) << 6) |
                                                 (static_cast<unsigned char>(text[position + 2]) & 0x3F));
        const std::size_t next = position + 3;
        if (!numeral(c)) {
            position = next;
            continue;
        }
        std::optional<std::pair<std::size_t, std::size_t>> idiom;
        const auto tryList = [&](const std::unordered_map<std::string_view, std::vector<Candidate>>& table, std::string_view key) {
            const auto found = table.find(key);
            if (found == table.end()) return;
            for (const Candidate& candidate : found->second) {
                if (idiom && idiom->second - idiom->first >= candidate.word.size()) return;
                if (candidate.numeralAt > position || position - candidate.numeralAt < pieceBegin) continue;
                const std::size_t begin = position - candidate.numeralAt, end = begin + candidate.word.size();
                if (text.substr(begin, candidate.word.size()) != candidate.word) continue;
                // A numeral at the idiom's edge must not go on into a number beside it.
                if ((numeralAt(begin) && (numeralBefore(begin) || afterNumberJoint(begin))) || (numeralBefore(end) && numeralAt(end)))
                    continue;
                idiom.emplace(begin, end);
                return;
            }
        };
        if (next < text.size()) {
            std::size_t nextEnd = next;
            platform::unicode::decodeNext(text, nextEnd);
            tryList(byNumeralAndNext_, text.substr(position, nextEnd - position));
        }
        if (position > pieceBegin) {
            std::size_t previous = position;
            platform::unicode::decodePrevious(text, previous);
            tryList(byLastNumeral_, text.substr(previous, next - previous));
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
