// A word-level back-off language model read from an ARPA file: unigrams and bigrams only, every
// value converted from base-10 to natural logarithms. Immutable after loading; may be shared.
//
//   auto lm = ARPALanguageModel::load("/path/words.arpa");
//   float lp = lm.score("cat", "the");
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrune::asr {

class ARPAError : public std::runtime_error {
public:
    enum class Kind { cannotOpen };
    explicit ARPAError(std::string path)
        : std::runtime_error("Cannot open ARPA file: " + path), kind_(Kind::cannotOpen), path_(std::move(path)) {}
    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

struct ARPALanguageModel {
    struct Entry {
        float logProb = 0;
        float backoff = 0;  // 0 when the file gives none
        bool operator==(const Entry&) const = default;
    };

    static constexpr float log10ToNat = 2.3025851f;
    static constexpr float unkLogProb = -23.026f;  // a word that is not a unigram

    // Words are keyed by their canonical form, so canonically equivalent spellings are one word.
    std::unordered_map<std::string, Entry> unigrams;
    std::unordered_map<std::string, std::unordered_map<std::string, Entry>> bigrams;

    // Throws ARPAError when the file cannot be opened. Malformed data lines and lines that are
    // not UTF-8 are skipped with a warning; lines after "\end\" are not read.
    static ARPALanguageModel load(const std::filesystem::path& path);

    // The bigram's log-probability when the pair is known, else prev's back-off plus the word's
    // unigram log-probability (unkLogProb when it is none).
    float score(std::string_view word, std::optional<std::string_view> prev) const;

    const Entry* unigram(std::string_view word) const;
    const Entry* bigram(std::string_view first, std::string_view second) const;
};

}  // namespace kestrune::asr
