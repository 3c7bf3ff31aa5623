#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn {

std::optional<std::string> spell_electronic(std::string_view text, const ElectronicWords& words) {
    std::string out;
    const auto add = [&out](std::string_view word) {
        if (!out.empty()) out += ' ';
        out += word;
    };
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') {
            add(std::string(1, static_cast<char>(c - 'A' + 'a')));
        } else if (c >= 'a' && c <= 'z') {
            add(std::string(1, c));
        } else if (c >= '0' && c <= '9') {
            add(words.digits[static_cast<std::size_t>(c - '0')]);
        } else if (c == '-') {
            add(words.dash);
        } else if (c == '/') {
            add(words.slash);
        } else if (c == ':') {
            add(words.colon);
        } else if (c == '_') {
            add(words.underscore);
        } else if (c == '~') {
            add(words.tilde);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> spell_domain(std::string_view text, const ElectronicWords& words) {
    std::string out;
    std::size_t begin = 0;
    while (true) {
        const std::size_t dot = text.find('.', begin);
        const std::optional<std::string> piece = spell_electronic(text.substr(begin, dot - begin), words);
        if (!piece) return std::nullopt;
        out += *piece;
        if (dot == std::string_view::npos) return out;
        out += words.dot;
        begin = dot + 1;
    }
}

}  // namespace verbalith::tn
