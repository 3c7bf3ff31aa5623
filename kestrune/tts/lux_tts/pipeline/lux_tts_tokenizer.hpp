// The text encoder's token table ("tokens.txt": one "token TAB id" per LF line, "_" the pad) and
// the mapping of phoneme strings to its ids, one id per Unicode scalar.
//
//   auto tokenizer = LuxTtsTokenizer(folder / "tokens.txt");   // throws LuxTtsError
//   auto ids = tokenizer.tokenIds(phonemes);                   // unknown symbols skipped and logged
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

class LuxTtsTokenizer {
public:
    // Throws LuxTtsError::tokenizerFailed on an unreadable file, a malformed line, a duplicate
    // token or a missing "_".
    explicit LuxTtsTokenizer(const std::filesystem::path& tokensFile);

    std::vector<std::int64_t> tokenIds(std::string_view phonemes) const;
    // Unknown tokens are skipped silently.
    std::vector<std::int64_t> tokenIds(const std::vector<std::string>& tokens) const;

    const std::map<std::string, std::int64_t, std::less<>>& tokenToId() const { return tokenToId_; }
    std::int64_t padId() const { return padId_; }

private:
    std::map<std::string, std::int64_t, std::less<>> tokenToId_;
    std::int64_t padId_ = 0;
};

}  // namespace kestrune::tts
