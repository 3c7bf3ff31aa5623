// The hidden label of a character in the jieba segmentation model. The raw value is the state's
// index in every table row and in the three table files: begin, middle, end, single.
#pragma once

#include <array>
#include <optional>

namespace kestrune::tts {

enum class JiebaHmmState : int {
    begin = 0,   // first character of a word of two or more characters
    middle = 1,  // inner character of a word of three or more characters
    end = 2,     // last character of a word of two or more characters
    single = 3,  // a one-character word
};

inline constexpr std::array<JiebaHmmState, 4> allJiebaHmmStates{
    JiebaHmmState::begin, JiebaHmmState::middle, JiebaHmmState::end, JiebaHmmState::single};

inline constexpr std::optional<JiebaHmmState> jiebaHmmState(int rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<JiebaHmmState>(rawValue);
}

}  // namespace kestrune::tts
