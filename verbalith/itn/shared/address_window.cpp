#include "verbalith/itn/shared/address_window.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

bool isIn(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

std::optional<std::string> lone_address(std::string_view window, const AddressWords& words,
                                        std::optional<std::string> (*parse)(std::string_view span)) {
    const std::string lowered = lowercase(window);
    std::vector<std::string_view> list;
    forEachWord(lowered, [&list](std::string_view word) { list.push_back(word); });
    if (list.empty() || isIn(words.symbols, list.front()) || isIn(words.symbols, list.back())) return std::nullopt;
    if (std::count_if(list.begin(), list.end(), [&](std::string_view w) { return isIn(words.ats, w); }) > 1) {
        return std::nullopt;
    }
    const auto plain = [&](std::string_view w) { return !isIn(words.symbols, w) && !words.isLetter(w) && !words.isDigit(w); };
    // A lone letter that opens the window before a word is a word of the sentence ("a").
    if (list.size() > 1 && words.isLetter(list[0]) && plain(list[1])) return std::nullopt;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const bool joinsNext = isIn(words.symbols, list[i + 1]) || words.isDigit(list[i + 1]);
        if (plain(list[i]) && !joinsNext) return std::nullopt;
    }
    std::optional<std::string> address = parse(window);
    if (!address || address->find(' ') != std::string::npos) return std::nullopt;
    return address;
}

}  // namespace verbalith::itn
