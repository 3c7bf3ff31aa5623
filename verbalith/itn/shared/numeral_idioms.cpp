#include "verbalith/itn/shared/numeral_idioms.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn {

NumeralIdioms::NumeralIdioms(std::span<const std::string_view> words, bool (*isNumeral)(char32_t)) : isNumeral_(isNumeral) {
    struct Entry {
        Group* group;
        Candidate candidate;
    };
    std::vector<Entry> entries;
    entries.reserve(words.size() + words.size() / 4);
    // Most words give a key of their own: built at first use, the table grows without rehashing.
    byNumeralAndNext_.reserve(words.size());
    for (const std::string_view word : words) {
        if (word.empty()) continue;
        // The character before the one at `at` begins at `previous`; the one after it ends at `end`.
        std::size_t previous = 0, at = 0, next = 0;
        char32_t c = platform::unicode::decodeNext(word, next);
        for (bool first = true; at < word.size(); first = false) {
            std::size_t end = next;
            const char32_t following = end < word.size() ? platform::unicode::decodeNext(word, end) : U'\0';
            if (isNumeral(c) && c < numerals_.size()) {
                numerals_[c] = 1;
                leadingBytes_[(static_cast<unsigned char>(word[at]) << 8) | static_cast<unsigned char>(word[at + 1])] = 1;
                if (next < word.size()) entries.push_back({&byNumeralAndNext_[word.substr(at, end - at)], {word, at}});
                else if (!first) entries.push_back({&byLastNumeral_[word.substr(previous, next - previous)], {word, at}});
            }
            previous = at;
            at = next;
            next = end;
            c = following;
        }
    }
    // Each key's stretch, then its candidates in the order of the words, longest first.
    std::size_t begin = 0;
    for (const Entry& entry : entries) ++entry.group->size;
    for (auto* table : {&byNumeralAndNext_, &byLastNumeral_}) {
        for (auto& [key, group] : *table) {
            group.begin = begin;
            begin += std::exchange(group.size, 0);
        }
    }
    candidates_.resize(begin, Candidate{{}, 0});
    for (const Entry& entry : entries) candidates_[entry.group->begin + entry.group->size++] = entry.candidate;
    for (auto* table : {&byNumeralAndNext_, &byLastNumeral_}) {
        for (const auto& [key, group] : *table) {
            if (group.size < 2) continue;
            const auto first = candidates_.begin() + static_cast<std::ptrdiff_t>(group.begin);
            std::stable_sort(first, first + static_cast<std::ptrdiff_t>(group.size),
                             [](const Candidate& a, const Candidate& b) { return a.word.size() > b.word.size(); });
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
        const auto tryList = [&](const std::unordered_map<std::string_view, Group>& table, std::string_view key) {
            const auto found = table.find(key);
            if (found == table.end()) return;
            for (std::size_t k = found->second.begin; k < found->second.begin + found->second.size; ++k) {
                const Candidate& candidate = candidates_[k];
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
