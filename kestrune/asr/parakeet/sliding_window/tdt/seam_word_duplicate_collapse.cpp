// Two overlapping chunks may both decode the word on their seam, once in lower case and once
// capitalised: one of the two goes.
#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {


struct Word {
    TokenTuples tokens;
    std::string core;
    std::int64_t startTimestamp = 0;
    bool endsSentence = false;
    bool kept = true;
};

bool isLetter(char32_t codePoint) {
    using platform::unicode::GeneralCategory;
    const auto category = platform::unicode::generalCategory(codePoint);
    return category >= GeneralCategory::Lu && category <= GeneralCategory::Lo;
}

void finish(Word& word, const std::string& text) {
    word.core = std::string(platform::unicode::trimmingCharacters(text, [](char32_t c) {
        return platform::unicode::isPunctuation(c) || platform::unicode::isSpaceOrTab(c);
    }));
    word.endsSentence = !text.empty() && std::string_view(".?!:").find(text.back()) != std::string_view::npos;
}

}  // namespace

TokenTuples ChunkProcessor::collapseSeamWordDuplicates(const TokenTuples& tokens, const Vocabulary& vocabulary) const {
    if (vocabulary.empty() || tokens.size() < 2) return tokens;
    const auto pieceOf = [&](std::int64_t id) {
        const auto found = vocabulary.find(id);
        return found == vocabulary.end() ? std::string() : found->second;
    };

    std::vector<Word> words;
    std::string text;
    for (const auto& token : tokens) {
        const std::string piece = pieceOf(token.token);
        const bool boundary = isWordBoundary(piece);
        if (words.empty() || boundary) {
            if (!words.empty()) finish(words.back(), text);
            words.push_back({{}, {}, token.timestamp, false, true});
            text.clear();
        }
        words.back().tokens.push_back(token);
        text += boundary ? stripWordBoundaryPrefix(piece) : piece;
    }
    finish(words.back(), text);

    const auto seamWindow = static_cast<std::int64_t>(std::llround(overlapSeconds_ / 0.08));
    Word* partner = nullptr;
    for (auto& word : words) {
        if (!partner || partner->core.empty() || word.core.empty()) {
            partner = &word;
            continue;
        }
        const std::string lower = platform::unicode::lowercased(word.core);
        const std::string partnerLower = platform::unicode::lowercased(partner->core);
        if (word.core == partner->core || lower != partnerLower) {
            partner = &word;
            continue;
        }
        std::size_t position = 0;
        const bool duplicate = isLetter(platform::unicode::decodeNext(word.core, position)) && !partner->endsSentence &&
                               word.startTimestamp - partner->startTimestamp <= seamWindow;
        if (!duplicate) {
            partner = &word;
        } else if (word.core == lower && partner->core != partnerLower) {
            partner->kept = false;
            partner = &word;
        } else {
            word.kept = false;
        }
    }

    TokenTuples result;
    for (const auto& word : words)
        if (word.kept) result.insert(result.end(), word.tokens.begin(), word.tokens.end());
    return result;
}

}  // namespace kestrune::asr
