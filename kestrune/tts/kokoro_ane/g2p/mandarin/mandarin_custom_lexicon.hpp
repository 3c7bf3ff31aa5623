// A caller's fixed readings of whole Mandarin words: each word maps to tokens, either a pinyin
// syllable (read through erhua, tone sandhi and the bopomofo map like a dictionary reading) or
// literal Kokoro bopomofo symbols written to the phoneme text as they stand. Parsed from a small
// text format, one word and its tokens per line:
//
//   # comment
//   行长 hang2 zhang3
//   银行 @ㄧㄣ2 yin2
//
// Every token is checked before a lexicon exists. Words are kept in NFC, so they compare under
// canonical equivalence; a character is a grapheme cluster. An immutable value: share freely.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

namespace kestrune::tts {

class MandarinCustomLexicon {
public:
    struct Bopomofo {
        std::string symbols;
        bool operator==(const Bopomofo&) const = default;
    };
    using Token = std::variant<MandarinPinyinNormalizer::Syllable, Bopomofo>;

    struct Match {
        std::int64_t length = 0;  // in characters
        std::vector<Token> tokens;
        bool operator==(const Match&) const = default;
    };

    MandarinCustomLexicon() = default;
    // Takes the tokens unchecked.
    explicit MandarinCustomLexicon(const std::map<std::string, std::vector<Token>>& entries);
    // Checks and converts every token text ("zhong1", "@ㄓ中1"); throws KokoroAneError.
    explicit MandarinCustomLexicon(const std::map<std::string, std::vector<std::string>>& entries);

    static const MandarinCustomLexicon& empty();

    const std::map<std::string, std::vector<Token>>& entries() const { return entries_; }
    std::int64_t maxKeyCharCount() const { return maxKeyCharCount_; }
    bool isEmpty() const { return entries_.empty(); }

    // The longest word that starts at characters[from].
    std::optional<Match> longestMatch(const std::vector<std::string>& characters, std::size_t from) const;

    // Both lexicons' entries; `other`'s token list wins for a word in both.
    MandarinCustomLexicon merged(const MandarinCustomLexicon& other) const;

    // Throws platform::FileError when the file can't be read, KokoroAneError otherwise.
    static MandarinCustomLexicon load(const std::filesystem::path& file);
    static MandarinCustomLexicon parse(std::string_view text);

    bool operator==(const MandarinCustomLexicon&) const = default;

private:
    static Token parseToken(const std::string& text, const std::string& word);
    static void validateBopomofo(std::string_view symbols, const std::string& word);
    void computeMaxKeyCharCount();

    std::map<std::string, std::vector<Token>> entries_;
    std::int64_t maxKeyCharCount_ = 0;
};

}  // namespace kestrune::tts
