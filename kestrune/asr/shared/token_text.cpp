#include "kestrune/asr/shared/token_text.hpp"

#include "kestrune/shared/asr_constants.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {

std::string pieceWithSpaces(std::string_view piece) {
    const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    std::string text;
    text.reserve(piece.size());
    for (std::size_t position = 0; position < piece.size();) {
        if (piece.substr(position).starts_with(mark)) {
            text += ' ';
            position += mark.size();
        } else {
            text += piece[position++];
        }
    }
    return text;
}

bool isWordBoundary(std::string_view piece) {
    return piece.starts_with(ASRConstants::sentencePieceWordBoundary) || piece.starts_with(' ');
}

std::string stripWordBoundaryPrefix(std::string_view piece) {
    constexpr std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    if (piece.starts_with(mark)) return std::string(piece.substr(mark.size()));
    if (piece.starts_with(' ')) return std::string(piece.substr(1));
    return std::string(piece);
}

std::string textFromJoinedPieces(std::string_view joined) {
    const std::string text = pieceWithSpaces(joined);
    return std::string(platform::unicode::trimmingSpacesAndTabs(text));
}

}  // namespace kestrune::asr
