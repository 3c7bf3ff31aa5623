#include "verbalith/itn/zh/word.hpp"

namespace verbalith::itn::zh::word {

std::string process(std::string_view text) {
    return std::string(text);
}

}  // namespace verbalith::itn::zh::word
