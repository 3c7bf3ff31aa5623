#include "verbalith/itn/shared/fixed_words.hpp"

#include <algorithm>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn {

FixedWords::FixedWords(std::initializer_list<FixedWord> words) {
    for (const FixedWord& fixed : words) {
        firstBytes_[static_cast<unsigned char>(fixed.word[0])] = true;
        std::size_t end = 0;
        const char32_t first = platform::unicode::decodeNext(fixed.word, end);
        std::uint16_t& list = first < listOf_.size() ? listOf_[first] : otherListOf_[first];
        if (list == 0) {
            lists_.emplace_back();
            list = static_cast<std::uint16_t>(lists_.size());
        }
        lists_[list - 1].push_back(fixed);
    }
    for (auto& list : lists_) {
        std::stable_sort(list.begin(), list.end(),
                         [](const FixedWord& a, const FixedWord& b) { return a.word.size() > b.word.size(); });
    }
}

std::size_t FixedWords::lookUp(std::string_view before, std::string_view rest) const {
    std::size_t end = 0;
    const char32_t first = platform::unicode::decodeNext(rest, end);
    std::uint16_t list = 0;
    if (first < listOf_.size()) {
        list = listOf_[first];
    } else if (const auto found = otherListOf_.find(first); found != otherListOf_.end()) {
        list = found->second;
    }
    return list == 0 ? 0 : lookUp(lists_[list - 1], before, rest);
}

std::size_t FixedWords::lookUp(const std::vector<FixedWord>& words, std::string_view before, std::string_view rest) const {
    for (const FixedWord& fixed : words) {
        // The words of a list share their first character: the last byte of the second
        // (of two CJK characters, most often the one that differs) rejects most at once.
        if (fixed.word.size() > rest.size() || (fixed.word.size() >= 6 && fixed.word[5] != rest[5]) ||
            !rest.starts_with(fixed.word))
            continue;
        if (!fixed.unlessFollowedBy.empty() && rest.substr(fixed.word.size()).starts_with(fixed.unlessFollowedBy)) continue;
        // The character before is the cheaper test: it is looked at first.
        if (fixed.onlyAfter) {
            std::size_t end = before.size();
            if (!fixed.onlyAfter(end == 0 ? 0 : platform::unicode::decodePrevious(before, end))) continue;
        }
        if (fixed.onlyBefore && !fixed.onlyBefore(rest.substr(fixed.word.size()))) continue;
        if (fixed.thenTakes) {
            const std::size_t taken = fixed.thenTakes(rest.substr(fixed.word.size()));
            if (taken == 0) continue;
            return fixed.word.size() + taken;
        }
        return fixed.word.size();
    }
    return 0;
}

std::string FixedWords::rewriteAround(std::string_view text, bool (*isNumeral)(char32_t),
                                      const std::function<std::string(std::string_view)>& rewrite) const {
    std::string out;
    std::size_t pieceBegin = 0;
    for (std::size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        // Only where a fixed word may begin: a character's first byte that some word starts with.
        if ((byte & 0xC0) == 0x80 || !firstBytes_[byte]) {
            ++position;
            continue;
        }
        const std::size_t fixed = at(text.substr(0, position), text.substr(position));
        std::size_t before = position;
        if (fixed == 0 || (position > 0 && isNumeral(platform::unicode::decodePrevious(text, before)))) {
            ++position;
            continue;
        }
        out += rewrite(text.substr(pieceBegin, position - pieceBegin));
        out += text.substr(position, fixed);
        position += fixed;
        pieceBegin = position;
    }
    if (pieceBegin == 0) return rewrite(text);
    out += rewrite(text.substr(pieceBegin));
    return out;
}

}  // namespace verbalith::itn
