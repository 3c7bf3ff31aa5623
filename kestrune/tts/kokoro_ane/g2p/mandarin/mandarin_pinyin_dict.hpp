// The two pinyin dictionaries of the Mandarin front end: single characters (code point to its
// tone-marked readings, the first being the default) and multi-character phrases (text to the
// readings of its syllables). Read from "pinyin_single.bin" and "pinyin_phrases.bin", runs of
// little-endian records without header:
//
//   singles: u32 code point, u8 n, n × (u8 length, UTF-8 reading)
//   phrases: u16 K, K bytes UTF-8 text, u8 n, n × (u8 length, UTF-8 reading)
//
// Phrase keys are kept in NFC, so they compare under canonical equivalence. An immutable value:
// any number of threads may read it.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::tts {

class MandarinPinyinDict {
public:
    using Phrases = std::unordered_map<std::string, std::vector<std::string>>;
    using Singles = std::unordered_map<std::uint32_t, std::vector<std::string>>;

    // A malformed file: `place` names the field that ran short or failed to decode.
    class LoadError : public std::exception {
    public:
        static LoadError truncated(std::string place) { return LoadError(std::move(place)); }
        const std::string& place() const { return place_; }
        const std::string& errorDescription() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        explicit LoadError(std::string place)
            : place_(std::move(place)), description_("Mandarin G2P dict " + place_ + " is truncated") {}
        std::string place_;
        std::string description_;
    };

    MandarinPinyinDict(Phrases phrases, Singles singles);

    const Phrases& phrases() const { return phrases_; }
    const Singles& singles() const { return singles_; }
    // The most characters in a phrase key, at least 1.
    std::int64_t maxPhraseCharCount() const { return maxPhraseCharCount_; }

    // Throw LoadError.
    static Singles parseSingles(std::string_view bytes);
    static Phrases parsePhrases(std::string_view bytes);

    // Throws platform::FileError for a file it can't read (the phrases file is not read when the
    // singles file failed), LoadError for a malformed one.
    static MandarinPinyinDict load(const std::filesystem::path& singlesFile, const std::filesystem::path& phrasesFile);

private:
    Phrases phrases_;
    Singles singles_;
    std::int64_t maxPhraseCharCount_ = 1;
};

}  // namespace kestrune::tts
