#include "kestrune/asr/shared/token_text.hpp"

#include "kestrune/shared/asr_constants.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {
namespace {

bool isBlank(char32_t c) {
    return c == U'\t' || platform::unicode::generalCategory(c) == platform::unicode::GeneralCategory::Zs;
}

}  // namespace

std::string textFromJoinedPieces(std::string_view joined) {
    const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    std::string text;
    text.reserve(joined.size());
    for (std::size_t position = 0; position < joined.size();) {
        if (joined.substr(position).starts_with(mark)) {
            text += ' ';
            position += mark.size();
        } else {
            text += joined[position++];
        }
    }
    std::size_t first = text.size(), last = 0;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        if (!isBlank(platform::unicode::decodeNext(text, position))) {
            if (first == text.size()) first = start;
            last = position;
        }
    }
    return first < last ? text.substr(first, last - first) : std::string();
}

}  // namespace kestrune::asr
