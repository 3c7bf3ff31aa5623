#include "verbalith/itn/hi/nukta.hpp"

#include <iterator>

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

bool spells_nukta_precomposed(std::string_view text) {
    bool precomposedSeen = false;
    char32_t previous = 0;
    bool decomposedSeen = false;
    forEachCharacter(text, [&](std::size_t, std::size_t, char32_t c) {
        if (c >= 0x0958 && c <= 0x095F) precomposedSeen = true;
        if (c == nukta && precomposed(previous)) decomposedSeen = true;
        previous = c;
    });
    return precomposedSeen && !decomposedSeen;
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

}  // namespace verbalith::itn::hi
