#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_tokenizer.hpp"

#include "kestrune/shared/asr_constants.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {


}  // namespace

NemotronMultilingualTokenizer::NemotronMultilingualTokenizer(const std::filesystem::path& vocabPath,
                                                             std::set<std::int64_t> langTagTokenIds)
    : base_(vocabPath), langTagTokenIds_(std::move(langTagTokenIds)) {}

NemotronMultilingualDecoded NemotronMultilingualTokenizer::decode(const std::vector<std::int64_t>& ids) const {
    NemotronMultilingualDecoded decoded;
    std::string joined;
    for (const std::int64_t id : ids) {
        const auto piece = base_.piece(id);
        if (!piece) base_.noteMissing(id);
        if (langTagTokenIds_.contains(id)) {
            if (!decoded.detectedLanguage && piece) decoded.detectedLanguage = stripAngleBrackets(*piece);
            continue;
        }
        if (piece) joined += *piece;
    }
    std::string spaced;
    for (std::size_t at = 0; at < joined.size();) {
        constexpr std::string_view mark = ASRConstants::sentencePieceWordBoundary;
        if (joined.compare(at, mark.size(), mark) == 0) {
            spaced += ' ';
            at += mark.size();
        } else {
            spaced += joined[at++];
        }
    }
    decoded.text = platform::unicode::collapsingSpaces(platform::unicode::trimmingSpacesAndTabs(spaced));
    return decoded;
}

std::optional<std::int64_t> NemotronMultilingualTokenizer::langTagTokenId(std::string_view language) const {
    const std::string target = "<" + std::string(language) + ">";
    for (const std::int64_t id : langTagTokenIds_) {
        if (base_.piece(id) == target) return id;
    }
    return std::nullopt;
}

std::string NemotronMultilingualTokenizer::stripAngleBrackets(std::string_view piece) {
    if (piece.size() >= 2 && piece.front() == '<' && piece.back() == '>')
        return std::string(piece.substr(1, piece.size() - 2));
    return std::string(piece);
}

}  // namespace kestrune::asr
