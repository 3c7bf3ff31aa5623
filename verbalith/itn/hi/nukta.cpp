#include "verbalith/itn/hi/nukta.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::itn::hi {

std::string decompose_nukta(std::string_view text) {
    static constexpr char32_t bases[] = {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B, 0x092F};
    std::string out;
    out.reserve(text.size());
    forEachCharacter(text, [&](std::size_t begin, std::size_t end, char32_t c) {
        if (c >= 0x0958 && c <= 0x095F) {
            platform::unicode::appendUtf8(out, bases[c - 0x0958]);
            platform::unicode::appendUtf8(out, 0x093C);
        } else {
            out.append(text.substr(begin, end - begin));
        }
    });
    return out;
}

}  // namespace verbalith::itn::hi
