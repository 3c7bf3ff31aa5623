// The engine's special tokens (Whisper's own ids) over a vocabulary whose text no benchmark
// looks at: every token decodes to one "x".
#pragma once

#include "osmilune/core/text/whisper_tokenizer.hpp"

#include <set>
#include <string>
#include <vector>

namespace osmilune::bench {

class BenchTokenizer : public WhisperTokenizer {
public:
    std::vector<std::int64_t> encode(std::string_view) const override { return {}; }
    std::string decode(const std::vector<std::int64_t>& tokens) const override { return std::string(tokens.size(), 'x'); }
    std::optional<std::int64_t> convertTokenToId(std::string_view) const override { return std::nullopt; }
    std::optional<std::string> convertIdToToken(std::int64_t) const override { return std::nullopt; }
    const SpecialTokens& specialTokens() const override { return special_; }
    const std::set<std::int64_t>& allLanguageTokens() const override { return languages_; }
    WordTokens splitToWordTokens(const std::vector<std::int64_t>&) const override { return {}; }

private:
    SpecialTokens special_;
    std::set<std::int64_t> languages_{50259};
};

}  // namespace osmilune::bench
