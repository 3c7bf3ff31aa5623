#include "verbalith/itn/fr/count_before_word.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"

namespace verbalith::itn::fr {

std::optional<std::string> count_before_word(std::string_view text) {
    std::string_view words[3];
    std::size_t count = 0;
    forEachWord(text, [&](std::string_view word) {
        if (count < 3) words[count] = word;
        ++count;
    });
    if (count != 2) return std::nullopt;
    const std::optional<Int128> value = cardinal::words_to_number(lowercase(words[0]));
    if (!value || *value < 10) return std::nullopt;
    return decimalString(*value) + " " + std::string(words[1]);
}

}  // namespace verbalith::itn::fr
