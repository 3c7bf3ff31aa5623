#include "verbalith/itn/shared/manual_sections.hpp"

namespace verbalith::itn {

bool of_command_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '@' || c == '+' || c == ':';
}

std::string write_manual_sections(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf,
                                  bool (*ofName)(char)) {
    for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        if (open == 0 || !ofName(text[open - 1])) continue;
        std::size_t close = open + 1;
        while (close < text.size() && ((text[close] >= 'a' && text[close] <= 'z') || static_cast<unsigned char>(text[close]) >= 0x80))
            ++close;
        if (close == open + 1 || close == text.size() || text[close] != ')') continue;
        const std::optional<char> digit = digitOf(std::string_view(text).substr(open + 1, close - open - 1));
        if (!digit || *digit == '0') continue;
        text.replace(open + 1, close - open - 1, 1, *digit);
    }
    return text;
}

}  // namespace verbalith::itn
