// Token ids of the multilingual streaming model to text, with the language the model tagged:
// language tags are pieces like "<en>" whose ids the variant's configuration lists. Immutable
// after construction, so one tokenizer may serve several recognizers at once.
//
//   NemotronMultilingualTokenizer tokenizer(folder / "tokenizer.json", config.langTagTokenIds);
//   auto [text, language] = tokenizer.decode({5, 10, 11, 12});   // "Hello world.", "en"
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"

namespace kestrune::asr {

struct NemotronMultilingualDecoded {
    std::string text;
    std::optional<std::string> detectedLanguage;
    bool operator==(const NemotronMultilingualDecoded&) const = default;
};

class NemotronMultilingualTokenizer {
public:
    // Throws what Tokenizer's constructor throws.
    NemotronMultilingualTokenizer(const std::filesystem::path& vocabPath, std::set<std::int64_t> langTagTokenIds);

    // Tags never reach the text; the first tag with a piece gives the language. Word marks
    // become spaces, horizontal white space is trimmed and runs of spaces collapse to one. An id
    // without a piece adds nothing and is logged as the base tokenizer's decode logs it.
    NemotronMultilingualDecoded decode(const std::vector<std::int64_t>& ids) const;
    std::optional<std::string> rawToken(std::int64_t id) const { return base_.piece(id); }
    // The tag id whose piece is "<" + code + ">", the code taken as it is.
    std::optional<std::int64_t> langTagTokenId(std::string_view language) const;
    bool isLanguageTag(std::int64_t id) const { return langTagTokenIds_.contains(id); }

    const Tokenizer& base() const { return base_; }
    const std::set<std::int64_t>& langTagTokenIds() const { return langTagTokenIds_; }

    // "<fr>" -> "fr"; anything not wrapped in angle brackets comes back unchanged.
    static std::string stripAngleBrackets(std::string_view piece);

private:
    Tokenizer base_;
    std::set<std::int64_t> langTagTokenIds_;
};

}  // namespace kestrune::asr
