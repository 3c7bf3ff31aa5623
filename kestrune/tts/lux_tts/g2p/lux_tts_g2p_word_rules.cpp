#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p_word_rules.hpp"

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace lux_tts_text {

using platform::unicode::GeneralCategory;

bool isStressMark(char32_t c) { return c == U'ˈ' || c == U'ˌ'; }

bool isVowelScalar(char32_t c) { return std::u32string_view(U"aeiouæɑɐɔəɛɜɪʊʌʉɒɚᵻ").find(c) != std::u32string_view::npos; }

char32_t firstScalar(std::string_view character) {
    if (character.empty()) return 0;
    std::size_t position = 0;
    return platform::unicode::decodeNext(character, position);
}

bool isLetter(char32_t c) {
    const auto category = platform::unicode::generalCategory(c);
    return category == GeneralCategory::Lu || category == GeneralCategory::Ll || category == GeneralCategory::Lt ||
           category == GeneralCategory::Lm || category == GeneralCategory::Lo;
}

bool isUppercase(char32_t c) { return platform::unicode::isUppercaseLetter(c); }

bool isLowercase(char32_t c) { return platform::unicode::generalCategory(c) == GeneralCategory::Ll; }

bool isDecimalDigit(char32_t c) { return platform::unicode::generalCategory(c) == GeneralCategory::Nd; }

bool isAllUppercase(std::string_view word) { return platform::unicode::uppercased(word) == word; }

bool endsWith(std::string_view text, std::string_view ending) { return text.ends_with(ending); }

}  // namespace lux_tts_text

using namespace lux_tts_text;

std::vector<LuxTtsG2p::RawToken> LuxTtsG2p::rawTokens(std::string_view text) {
    struct Scalar {
        char32_t value;
        std::size_t byte;
    };
    std::vector<Scalar> scalars;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t byte = position;
        scalars.push_back({platform::unicode::decodeNext(text, position), byte});
    }
    auto byteAt = [&](std::size_t k) { return k < scalars.size() ? scalars[k].byte : text.size(); };
    auto isAsciiLetter = [](char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); };

    std::vector<RawToken> tokens;
    for (std::size_t i = 0; i < scalars.size();) {
        const char32_t c = scalars[i].value;
        if (platform::unicode::isWhiteSpace(c)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        if (isAsciiLetter(c)) {
            while (end < scalars.size() && (isAsciiLetter(scalars[end].value) || scalars[end].value == U'\'')) ++end;
        } else if (isDecimalDigit(c)) {
            while (end < scalars.size() && isDecimalDigit(scalars[end].value)) ++end;
        }
        tokens.push_back({std::string(text.substr(byteAt(i), byteAt(end) - byteAt(i))), static_cast<int64_t>(i),
                          static_cast<int64_t>(end)});
        i = end;
    }
    return tokens;
}

std::vector<std::string> LuxTtsG2p::camelParts(std::string_view word) {
    const auto characters = platform::unicode::graphemes(word);
    auto upperAt = [&](std::size_t k) { return isUppercase(firstScalar(characters[k])); };
    auto lowerOrApostropheAt = [&](std::size_t k) {
        return characters[k] == "'" || isLowercase(firstScalar(characters[k]));
    };
    std::vector<std::string> parts;
    std::string pending;
    auto flush = [&parts](std::string part) {
        if (!part.empty()) parts.push_back(std::move(part));
    };
    for (std::size_t i = 0; i < characters.size();) {
        if (upperAt(i)) {
            std::size_t runEnd = i;
            while (runEnd < characters.size() && upperAt(runEnd)) ++runEnd;
            std::string run;
            for (std::size_t k = i; k < runEnd; ++k) run += characters[k];
            if (runEnd < characters.size() && lowerOrApostropheAt(runEnd)) {
                // The run's last capital begins the next word ("HTMLParser").
                flush(std::move(pending));
                if (runEnd - i >= 2) flush(run.substr(0, run.size() - characters[runEnd - 1].size()));
                pending = std::string(characters[runEnd - 1]);
            } else {
                flush(std::move(pending));
                flush(std::move(run));
                pending.clear();
            }
            i = runEnd;
        } else {
            pending += characters[i++];
            while (i < characters.size() && lowerOrApostropheAt(i)) pending += characters[i++];
            flush(std::move(pending));
            pending.clear();
        }
    }
    flush(std::move(pending));
    return parts;
}

std::string LuxTtsG2p::letterNameWithStress(std::string_view name, std::string_view mark) {
    std::string bare;
    bool placed = false;
    std::string out;
    for (std::size_t position = 0; position < name.size();) {
        const std::size_t from = position;
        const char32_t c = platform::unicode::decodeNext(name, position);
        if (isStressMark(c)) continue;
        if (!placed && isVowelScalar(c)) {
            out += mark;
            placed = true;
        }
        out.append(name.substr(from, position - from));
    }
    return placed ? out : std::string(mark) + out;
}

std::string LuxTtsG2p::spellLetters(std::string_view word) const {
    std::vector<std::string> letterList;
    const std::string lower = platform::unicode::lowercased(word);
    for (std::string_view character : platform::unicode::graphemes(lower))
        if (platform::unicode::isAlphabetic(firstScalar(character))) letterList.emplace_back(character);
    std::string out;
    for (std::size_t k = 0; k < letterList.size(); ++k)
        out += letterNameWithStress(letterName(letterList[k]), k + 1 == letterList.size() ? "ˈ" : "ˌ");
    return out;
}

std::string LuxTtsG2p::suffixS(std::string_view pronunciation) {
    if (pronunciation.empty()) return {};
    const auto characters = platform::unicode::graphemes(pronunciation);
    const std::string_view last = characters.back();
    std::string out(pronunciation);
    if (last == "s" || last == "z" || last == "ʃ" || last == "ʒ") return out + "ɪz";
    if (last == "p" || last == "t" || last == "k" || last == "f" || last == "θ") return out + "s";
    return out + "z";
}

std::optional<char32_t> LuxTtsG2p::firstPhone(std::string_view pronunciation) {
    for (std::size_t position = 0; position < pronunciation.size();) {
        const char32_t c = platform::unicode::decodeNext(pronunciation, position);
        if (!isStressMark(c)) return c;
    }
    return std::nullopt;
}

std::string LuxTtsG2p::oovPron(std::string_view word) const {
    const std::string w = withPlainApostrophes(platform::unicode::lowercased(word));
    for (std::string_view ending : {"'s", "s'"}) {
        if (!endsWith(w, ending)) continue;
        if (auto row = lookup(std::string_view(w).substr(0, w.size() - ending.size()))) return suffixS(row->mid);
    }
    if (endsWith(w, "s"))
        if (auto row = lookup(std::string_view(w).substr(0, w.size() - 1))) return suffixS(row->mid);
    if (platform::unicode::graphemeCount(word) > 1 && isAllUppercase(word) && word.find('\'') == std::string_view::npos)
        return spellLetters(word);
    const auto parts = camelParts(word);
    if (parts.size() >= 2) {
        std::string out;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (k > 0) out += ' ';
            const std::string& part = parts[k];
            if (platform::unicode::graphemeCount(part) == 1 && isLetter(firstScalar(part)))
                out += letterNameWithStress(letterName(platform::unicode::lowercased(part)), "ˈ");
            else if (auto row = lookup(part))
                out += row->mid;
            else
                out += oovPron(part);
        }
        return out;
    }
    return spellLetters(word);
}

}  // namespace kestrune::tts
