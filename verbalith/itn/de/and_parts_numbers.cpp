#include "verbalith/itn/de/and_parts_numbers.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::cardinal {

bool and_parts_numbers(std::string_view window) {
    constexpr std::string_view joiner = " und ";
    for (std::size_t at = window.find(joiner); at != std::string_view::npos; at = window.find(joiner, at + 1)) {
        const std::size_t previousBegin = window.rfind(' ', at - 1) == std::string_view::npos ? 0 : window.rfind(' ', at - 1) + 1;
        const std::string previous = lowercase(window.substr(previousBegin, at - previousBegin));
        const std::size_t nextBegin = at + joiner.size();
        const std::size_t nextEnd = std::min(window.find(' ', nextBegin), window.size());
        const std::string next = lowercase(window.substr(nextBegin, nextEnd - nextBegin));
        if (!number_rules().isNumberWord(previous) || !number_rules().isNumberWord(next) || number_rules().joins(previous, next)) continue;
        const std::optional<Int128> remainder = words_to_number(next);
        const bool endsNumber = nextEnd == window.size() || !number_rules().isNumberWord(lowercase(window.substr(nextEnd + 1, window.find(' ', nextEnd + 1) - nextEnd - 1)));
        if ((previous.ends_with("hundert") || previous.ends_with("tausend")) && remainder && *remainder < 100 && endsNumber) continue;
        return true;
    }
    return false;
}

}  // namespace verbalith::itn::de::cardinal
