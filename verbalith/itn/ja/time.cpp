#include "verbalith/itn/ja/time.hpp"

#include "verbalith/itn/ja/cardinal.hpp"

namespace verbalith::itn::ja::time {

std::string process(std::string_view text) {
    std::string out(text);
    cardinal::convert_before_in_place(out, "時");
    cardinal::convert_before_in_place(out, "分", "の");
    return out;
}

}  // namespace verbalith::itn::ja::time
