#include "verbalith/itn/ja/time.hpp"

#include "verbalith/itn/ja/cardinal.hpp"

namespace verbalith::itn::ja::time {

std::string process(std::string_view text) {
    return cardinal::convert_before(cardinal::convert_before(text, "時"), "分", "の");
}

}  // namespace verbalith::itn::ja::time
