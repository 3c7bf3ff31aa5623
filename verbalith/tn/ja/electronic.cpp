#include "verbalith/tn/ja/electronic.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::ja::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords japanese{" dotto ", "haifen", "surasshu", "koron", "anda baa", "chiruda", digit_words()};
    return japanese;
}

struct Scheme {
    std::string_view written;
    std::string_view spoken;
};
constexpr Scheme schemes[] = {{"https://", "h t t p s koron surasshu surasshu"},
                                    {"http://", "h t t p koron surasshu surasshu"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (const std::size_t at = trimmed.find('@'); at != std::string_view::npos) {
        const std::string_view user = trimmed.substr(0, at);
        const std::string_view host = trimmed.substr(at + 1);
        if (user.empty() || host.empty()) return std::nullopt;
        const std::optional<std::string> spokenUser = spell_domain(user);
        const std::optional<std::string> spokenHost = spell_domain(host);
        if (!spokenUser || !spokenHost) return std::nullopt;
        return *spokenUser + " atto " + *spokenHost;
    }
    const auto startsWith = [trimmed](std::string_view prefix) {
        return trimmed.size() >= prefix.size() && equalsIgnoringAsciiCase(trimmed.substr(0, prefix.size()), prefix);
    };
    for (const Scheme& scheme : schemes) {
        if (!startsWith(scheme.written)) continue;
        const std::string_view rest = trimmed.substr(scheme.written.size());
        if (rest.empty()) return std::string(scheme.spoken);
        const std::optional<std::string> spokenRest = spell_domain(rest);
        if (!spokenRest) return std::nullopt;
        return std::string(scheme.spoken) + " " + *spokenRest;
    }
    if (startsWith("www.")) return spell_domain(trimmed);
    return std::nullopt;
}

}  // namespace verbalith::tn::ja::electronic
