#include "verbalith/tn/shared/electronic_spelling.hpp"

#include "verbalith/core/text.hpp"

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

std::optional<std::string> read_address(std::string_view span, const ElectronicWords& words, std::string_view at,
                                        bool httpStartsAddress) {
    const std::string_view trimmed = trim(span);
    // A full stop after the address is the sentence's ("Siehe www.example.de."), which
    // the sentence keeps.
    if (trimmed.empty()) return std::nullopt;
    // No e-mail address ends in a dot: "expr@l." is the address and the sentence's stop;
    // so is "mit https://." a scheme alone and the stop.
    if (trimmed.back() == '.') {
        const std::string_view body = trimmed.substr(0, trimmed.size() - 1);
        if (body.find('.') != std::string_view::npos || body.find('@') != std::string_view::npos || body.ends_with('/')) return std::nullopt;
    }
    if (const std::size_t sign = trimmed.find('@'); sign != std::string_view::npos) {
        const std::string_view user = trimmed.substr(0, sign);
        const std::string_view host = trimmed.substr(sign + 1);
        if (user.empty() || host.empty()) return std::nullopt;
        const std::optional<std::string> spokenUser = spell_domain(user, words);
        const std::optional<std::string> spokenHost = spell_domain(host, words);
        if (!spokenUser || !spokenHost) return std::nullopt;
        return *spokenUser + std::string(at) + *spokenHost;
    }
    // Each scheme and "www." opens with an h or a w: the sentence route asks about every
    // window, and most end here.
    const char first = static_cast<char>(trimmed.front() | 0x20);
    if (first != 'h' && first != 'w') return std::nullopt;
    const auto startsWith = [trimmed](std::string_view prefix) {
        return trimmed.size() >= prefix.size() && equalsIgnoringAsciiCase(trimmed.substr(0, prefix.size()), prefix);
    };
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (!startsWith(scheme)) continue;
        const std::string spokenScheme = *spell_electronic(scheme, words);
        const std::string_view rest = trimmed.substr(scheme.size());
        if (rest.empty()) return spokenScheme;
        const std::optional<std::string> spokenRest = spell_domain(rest, words);
        if (!spokenRest) return std::nullopt;
        return spokenScheme + " " + *spokenRest;
    }
    if (startsWith("www.") || (httpStartsAddress && trimmed.size() >= 7 && startsWith("http"))) {
        return spell_domain(trimmed, words);
    }
    return std::nullopt;
}

std::string read_around_unspelled_addresses(std::string_view sentence, const ElectronicWords& words,
                                            const std::function<std::string(std::string_view)>& read) {
    // Asked of every sentence: nearly none holds an address.
    if (sentence.find("http") == std::string_view::npos && sentence.find("www.") == std::string_view::npos) return read(sentence);
    std::string out;
    std::size_t pending = 0;
    for (std::size_t at = 0; at < sentence.size();) {
        while (at < sentence.size() && sentence[at] == ' ') ++at;
        std::size_t begin = at;
        while (at < sentence.size() && sentence[at] != ' ') ++at;
        std::size_t end = at;
        while (begin < end && std::string_view("([\"'").find(sentence[begin]) != std::string_view::npos) ++begin;
        while (end > begin && std::string_view(".,;:!?)]\"'").find(sentence[end - 1]) != std::string_view::npos) --end;
        const std::string_view word = sentence.substr(begin, end - begin);
        const auto opens = [word](std::string_view prefix) {
            return word.size() > prefix.size() && equalsIgnoringAsciiCase(word.substr(0, prefix.size()), prefix);
        };
        if (!(opens("http://") || opens("https://") || opens("www.")) || read_address(word, words)) continue;
        out += read(sentence.substr(pending, begin - pending));
        if (!out.empty() && begin > 0 && sentence[begin - 1] == ' ' && out.back() != ' ') out += ' ';
        out += word;
        pending = end;
    }
    if (pending == 0) return read(sentence);
    const std::string_view rest = sentence.substr(pending);
    if (!rest.empty()) {
        const std::string said = read(rest);
        if (rest.front() == ' ' && (said.empty() || said.front() != ' ')) out += ' ';
        out += said;
    }
    return out;
}

}  // namespace verbalith::tn
