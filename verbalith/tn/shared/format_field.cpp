#include "verbalith/tn/shared/format_field.hpp"

#include "verbalith/core/format_field.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

bool isNameCharacter(char c) { return isAsciiDigit(c) || isAsciiLower(c) || isAsciiUpper(c) || c == '_'; }

}  // namespace

bool holds_format_fields(std::string_view word) {
    bool field = false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (isAsciiDigit(word[at])) return false;
        if (word[at] == '%') {
            // Named, it is a conversion even without a digit: the scanner would part its
            // letter from the name's bracket ("%(name) s").
            const std::size_t end = at + 1 < word.size() && word[at + 1] == '(' ? verbalith::format_field_end(word, at) : 0;
            if (end != 0) {
                field = true;
                at = end - 1;
            }
            continue;
        }
        if (word[at] != '{') continue;
        const std::size_t end = verbalith::format_field_end(word, at);
        if (end == 0) continue;
        field = true;
        at = end - 1;
    }
    return field;
}

std::string read_keeping_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    std::string written = read(text);
    if (text.find('{') == std::string_view::npos && text.find("%(") == std::string_view::npos) return written;
    // The scanner writes a space after ")", "]", "}", "!" or "?" before a letter or a
    // digit: each field word comes back so parted, which is undone in the order they stand.
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ') ++at;
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ' ') ++at;
        const std::string_view word = text.substr(begin, at - begin);
        if (word.empty() || !holds_format_fields(word)) continue;
        std::string parted;
        for (std::size_t k = 0; k < word.size(); ++k) {
            parted += word[k];
            const bool spacing = std::string_view(")]}!?").find(word[k]) != std::string_view::npos;
            if (spacing && k + 1 < word.size() && (isNameCharacter(word[k + 1]) && word[k + 1] != '_')) parted += ' ';
        }
        const std::size_t found = written.find(parted, from);
        if (found == std::string::npos) continue;
        written.replace(found, parted.size(), word);
        from = found + word.size();
    }
    return written;
}

}  // namespace verbalith::tn
