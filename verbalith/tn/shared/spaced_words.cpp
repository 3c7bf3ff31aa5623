#include "verbalith/tn/shared/spaced_words.hpp"

namespace verbalith::tn {

std::vector<SpacedWord> spaced_words(std::string_view text) {
    std::vector<SpacedWord> out;
    std::size_t at = text.find_first_not_of(" \t\n");
    while (at < text.size()) {
        std::size_t end = text.find_first_of(" \t\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::size_t next = text.find_first_not_of(" \t\n", end);
        if (next == std::string_view::npos) next = text.size();
        out.push_back({text.substr(at, end - at), text.substr(end, next - end)});
        at = next;
    }
    return out;
}

}  // namespace verbalith::tn
