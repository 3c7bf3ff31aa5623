// Words that hold a numeral without naming a number ("一起" together, "星期二"
// Tuesday, "一緒" together): the passes that write numerals as digits copy them as
// they stand.
//
// A table is built once and only read afterwards; any thread may look words up.
#pragma once

#include <array>
#include <cstddef>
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
};

class FixedWords {
public:
    FixedWords(std::initializer_list<FixedWord> words);

    // The byte length of the fixed word that starts `rest` (the longest, and not followed
    // by its exception), or 0.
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
            if (!firstCharacters_[first]) return 0;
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

    // By their first character, longest first: a text is looked up once per character.
    std::unordered_map<std::string_view, std::vector<FixedWord>> byFirstCharacter_;
    // The first bytes of the words: a text that starts with another byte (kana, ASCII)
    // needs no lookup.
    std::array<bool, 256> firstBytes_{};
    // The first characters of the words below U+10000: in Chinese and Japanese text
    // nearly every character shares a first byte with some word.
    std::vector<bool> firstCharacters_ = std::vector<bool>(0x10000, false);
};

}  // namespace verbalith::itn
