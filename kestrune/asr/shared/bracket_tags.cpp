#include "kestrune/asr/shared/bracket_tags.hpp"

namespace kestrune::asr {
namespace {

// Calls `marker(inner)` for each marker and `other(c)` for every character outside them.
template <class Marker, class Other>
void scan(std::string_view text, Marker marker, Other other) {
    std::size_t position = 0;
    while (position < text.size()) {
        if (text.substr(position, 2) == "<|") {
            const auto bar = text.find('|', position + 2);
            if (bar != std::string_view::npos && bar + 1 < text.size() && text[bar + 1] == '>') {
                marker(text.substr(position + 2, bar - position - 2));
                position = bar + 2;
                continue;
            }
        }
        other(text[position++]);
    }
}

}  // namespace

std::vector<std::string> specialTags(std::string_view text) {
    std::vector<std::string> tags;
    scan(text, [&](std::string_view inner) { tags.emplace_back(inner); }, [](char) {});
    return tags;
}

std::string withoutSpecialTags(std::string_view text) {
    std::string kept;
    scan(text, [](std::string_view) {}, [&](char c) { kept += c; });
    return kept;
}

}  // namespace kestrune::asr
