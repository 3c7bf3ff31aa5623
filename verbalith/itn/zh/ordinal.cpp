#include "verbalith/itn/zh/ordinal.hpp"

#include "verbalith/itn/zh/cardinal.hpp"

namespace verbalith::itn::zh::ordinal {

std::string process(std::string_view text) {
    // Most texts hold no 第: nothing to write, and no need to split them into characters.
    if (text.find("第") == std::string_view::npos) return std::string(text);
    const cardinal::CharText t(text);
    std::string out;
    std::size_t i = 0;
    while (i < t.size()) {
        out += t.slice(i, i + 1);
        if (t.chars[i++] != U'第') continue;
        std::size_t end = i;
        while (end < t.size() && cardinal::is_zh_numeral_char(t.chars[end])) ++end;
        if (end == i) continue;
        const std::optional<std::string> written = cardinal::format_zh_ordinal(t.slice(i, end));
        out += written ? std::string_view(*written) : t.slice(i, end);
        i = end;
    }
    return out;
}

}  // namespace verbalith::itn::zh::ordinal
