#include "verbalith/tn/shared/printf_conversion.hpp"

namespace verbalith::tn {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits or "*" from `at`; false when there are none.
bool skipCount(std::string_view word, std::size_t& at) {
    if (at < word.size() && word[at] == '*') {
        ++at;
        return true;
    }
    const std::size_t start = at;
    while (at < word.size() && isDigit(word[at])) ++at;
    return at > start;
}

}  // namespace

bool is_printf_conversion(std::string_view word) {
    if (word == "%%") return true;
    if (word.size() < 2 || word[0] != '%') return false;
    std::size_t at = 1;
    // "%1$s": the argument's number.
    if (const std::size_t dollar = word.find('$'); dollar != std::string_view::npos) {
        std::size_t digits = at;
        if (!skipCount(word, digits) || digits != dollar || word[1] == '*') return false;
        at = dollar + 1;
    }
    // The flags; "'" groups the thousands ("%'d").
    while (at < word.size() && std::string_view("-+#0'").find(word[at]) != std::string_view::npos) ++at;
    skipCount(word, at);
    if (at < word.size() && word[at] == '.') {
        ++at;
        if (!skipCount(word, at)) return false;
    }
    for (const std::string_view length : {"hh", "ll", "h", "l", "L", "z", "j", "t", "q"}) {
        if (word.substr(at, length.size()) == length && at + length.size() < word.size()) {
            at += length.size();
            break;
        }
    }
    return at + 1 == word.size() && std::string_view("diouxXeEfFgGaAcCspSn").find(word[at]) != std::string_view::npos;
}

}  // namespace verbalith::tn
