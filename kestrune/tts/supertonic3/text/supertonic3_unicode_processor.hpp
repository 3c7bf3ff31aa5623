// Turns texts and their language codes into the symbol ids and masks the text
// encoder takes: a fixed normalization chain, language tags, one symbol per
// Unicode scalar through the "unicode_indexer.json" table, 128 per row.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

class Supertonic3UnicodeProcessor {
public:
    struct Encoded {
        std::vector<std::vector<int64_t>> ids;            // one row of 128 per text
        std::vector<std::vector<std::vector<float>>> mask;  // one [1, 128] matrix per text
    };

    // Entry p is the symbol id of code point p.
    explicit Supertonic3UnicodeProcessor(std::vector<int64_t> indexer) : indexer_(std::move(indexer)) {}

    const std::vector<int64_t>& indexer() const { return indexer_; }

    // Throws Supertonic3Error::unsupportedLanguage for a code outside the list
    // (exact match), std::invalid_argument when the lists differ in length.
    // Without `endsSentence`, the texts are pieces cut inside a sentence: none is closed with a full stop.
    Encoded encode(const std::vector<std::string>& texts, const std::vector<std::string>& languages,
                   bool endsSentence = true) const;

    // A stop request ends the work between its steps with tarvenic::hub::CancellationError. A text
    // without closing punctuation gets a full stop when `endsSentence`.
    static std::string preprocess(std::string_view text, std::string_view lang, const std::stop_token& stop = {},
                                  bool endsSentence = true);
    static std::vector<std::vector<std::vector<float>>> mask(const std::vector<int64_t>& lengths, int64_t maxLen);

private:
    std::vector<int64_t> indexer_;
};

}  // namespace kestrune::tts
