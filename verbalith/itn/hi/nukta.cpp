#include "verbalith/itn/hi/nukta.hpp"

#include <iterator>
#include <unordered_set>

#include "verbalith/core/text.hpp"

namespace verbalith::itn::hi {

namespace {

constexpr char32_t bases[] = {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B, 0x092F};
constexpr char32_t nukta = 0x093C;

// The precomposed letter of a base with a nukta after it, or 0.
char32_t precomposed(char32_t base) {
    for (std::size_t i = 0; i < std::size(bases); ++i) {
        if (bases[i] == base) return static_cast<char32_t>(0x0958 + i);
    }
    return 0;
}

}  // namespace

std::string decompose_nukta(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCharacter(text, [&](std::size_t begin, std::size_t end, char32_t c) {
        if (c >= 0x0958 && c <= 0x095F) {
            platform::unicode::appendUtf8(out, bases[c - 0x0958]);
            platform::unicode::appendUtf8(out, nukta);
        } else {
            out.append(text.substr(begin, end - begin));
        }
    });
    return out;
}

std::string compose_nukta(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pendingBegin = 0, pendingEnd = 0;  // a base letter not yet written
    char32_t pending = 0;
    forEachCharacter(text, [&](std::size_t begin, std::size_t end, char32_t c) {
        if (pending != 0 && c == nukta) {
            platform::unicode::appendUtf8(out, precomposed(pending));
            pending = 0;
            return;
        }
        if (pending != 0) out.append(text.substr(pendingBegin, pendingEnd - pendingBegin));
        pending = precomposed(c) ? c : 0;
        if (pending != 0) {
            pendingBegin = begin;
            pendingEnd = end;
        } else {
            out.append(text.substr(begin, end - begin));
        }
    });
    if (pending != 0) out.append(text.substr(pendingBegin, pendingEnd - pendingBegin));
    return out;
}

std::string spell_nukta_as(std::string_view text, std::string written) {
    bool precomposedSeen = false, decomposedSeen = false;
    char32_t previous = 0;
    forEachCharacter(text, [&](std::size_t, std::size_t, char32_t c) {
        if (c >= 0x0958 && c <= 0x095F) precomposedSeen = true;
        if (c == nukta && precomposed(previous)) decomposedSeen = true;
        previous = c;
    });
    if (!precomposedSeen) return written;
    if (!decomposedSeen) return compose_nukta(written);
    // Both ways: the words written precomposed, as the passes copy them.
    std::unordered_set<std::string_view> composedWords;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (word.find("\xE0\xA5") != std::string_view::npos && compose_nukta(word) == word && decompose_nukta(word) != word)
            composedWords.insert(word);
        at = end + 1;
    }
    std::string out;
    out.reserve(written.size());
    for (std::size_t at = 0; at <= written.size();) {
        const std::size_t end = std::min(written.find(' ', at), written.size());
        const std::string_view word = std::string_view(written).substr(at, end - at);
        const std::string composed = compose_nukta(word);
        out += composedWords.contains(composed) ? std::string_view(composed) : word;
        if (end < written.size()) out += ' ';
        at = end + 1;
    }
    return out;
}

}  // namespace verbalith::itn::hi
