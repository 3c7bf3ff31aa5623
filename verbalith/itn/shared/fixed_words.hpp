// Words that hold a numeral without naming a number ("一起" together, "星期二"
// Tuesday, "一緒" together): the passes that write numerals as digits copy them as
// they stand.
//
// A table is built once and only read afterwards; any thread may look words up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verbalith::itn {

struct FixedWord {
    std::string_view word;
    std::string_view unlessFollowedBy = {};  // "十分" is very, "十分钟" ten minutes
    // The word counts only before what this accepts (the text after it; nullptr: anything):
    // "一時" is temporary before the noun it qualifies, an hour before "に" or "半".
    bool (*onlyBefore)(std::string_view rest) = nullptr;
    // The word counts only after a character this accepts (0 at the start of the text):
    // "一点" is a little after what it qualifies (快一点), an hour elsewhere.
    bool (*onlyAfter)(char32_t previous) = nullptr;
    // The word also holds what this measures of the text after it, and counts only where
    // that is more than nothing: a star is named by its asterism and its number (心宿二).
    std::size_t (*thenTakes)(std::string_view rest) = nullptr;
};

class FixedWords {
public:
    FixedWords(std::initializer_list<FixedWord> words);

    // The byte length of the fixed word that starts `rest` (the longest, and not followed
    // by its exception) with what it takes after it, or 0.
    std::size_t at(std::string_view rest) const { return at({}, rest); }
    // The same for `rest` at the end of `before`, the text in front of it. Inline: it is
    // asked at nearly every character, and most begin no word.
    std::size_t at(std::string_view before, std::string_view rest) const {
        if (rest.empty() || !firstBytes_[static_cast<unsigned char>(rest[0])]) return 0;
        // A three-byte character (all of CJK) is decoded here, on the path every character takes.
        const auto lead = static_cast<unsigned char>(rest[0]);
        if ((lead & 0xF0) == 0xE0 && rest.size() >= 3) {
            const char32_t first = static_cast<char32_t>(((lead & 0x0F) << 12) |
                                                         ((static_cast<unsigned char>(rest[1]) & 0x3F) << 6) |
                                                         (static_cast<unsigned char>(rest[2]) & 0x3F));
            const std::uint16_t list = listOf_[first];
            return list == 0 ? 0 : lookUp(lists_[list - 1], before, rest);
        }
        return lookUp(before, rest);
    }

    // The text with `rewrite` applied to each stretch between fixed words, the fixed
    // words copied as they stand, so that no pass reads a number out of an idiom
    // ("一日二日" is no date). A fixed word never begins right after a numeral
    // ("十万一千" holds no "万一").
    std::string rewriteAround(std::string_view text, bool (*isNumeral)(char32_t),
                              const std::function<std::string(std::string_view)>& rewrite) const;

private:
    std::size_t lookUp(std::string_view before, std::string_view rest) const;
    std::size_t lookUp(const std::vector<FixedWord>& words, std::string_view before, std::string_view rest) const;

    // The words by their first character, longest first: a text is looked up once per character.
    std::vector<std::vector<FixedWord>> lists_;
    // The first bytes of the words: a text that starts with another byte (kana, ASCII)
    // needs no lookup.
    std::array<bool, 256> firstBytes_{};
    // One past the index in `lists_` of the words that start with a character below
    // U+10000, 0 for none: in Chinese and Japanese text nearly every character shares a
    // first byte with some word, and most begin none.
    std::vector<std::uint16_t> listOf_ = std::vector<std::uint16_t>(0x10000, 0);
    // The same for the characters above, rarely asked.
    std::unordered_map<char32_t, std::uint16_t> otherListOf_;
};

}  // namespace verbalith::itn
