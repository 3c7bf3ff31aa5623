// One recognised phoneme, sub or say-as tag of a text.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

struct SSMLParsedTag {
    struct Phoneme {
        std::string alphabet;  // "ipa" when the tag names none
        std::string ph;
        std::string content;
    };
    struct Sub {
        std::string alias;
        std::string content;
    };
    struct SayAs {
        std::string interpretAs;
        std::optional<std::string> format;
        std::string content;
    };
    using TagType = std::variant<Phoneme, Sub, SayAs>;

    TagType type;
    platform::unicode::TextRange range;  // bytes, "<" of the opening tag to ">" of the closing one
};

}  // namespace kestrune::tts
