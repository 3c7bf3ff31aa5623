// Whether the first piece of a hyphenated English word is re- meaning again (re-install, re-run),
// which the dictionary holds only as the note of the scale ("ray").
#pragma once

#include <string_view>

namespace kestrune::tts {

constexpr bool isEnglishAgainPrefix(std::string_view firstPiece) {
    return firstPiece == "re" || firstPiece == "Re" || firstPiece == "RE";
}

}  // namespace kestrune::tts
