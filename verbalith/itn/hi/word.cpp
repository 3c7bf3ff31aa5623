#include "verbalith/itn/hi/word.hpp"

namespace verbalith::itn::hi::word {

std::string process(std::string_view text) {
    return std::string(text);
}

}  // namespace verbalith::itn::hi::word
