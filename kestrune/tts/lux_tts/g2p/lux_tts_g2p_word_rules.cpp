#include <algorithm>
#include <set>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_text_classes.hpp"
#include "kestrune/tts/shared/english_compound_reading.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "kestrune/tts/shared/english_system_words.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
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
    return EnglishCompoundReading::camelCaseParts(word);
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

namespace {

// The English name of a small Greek letter, its marks taken off (ό, ἀ), or none: the letter
// table holds the Latin letters alone, and a Greek one was said as a bare stress mark.
std::string_view greekLetterName(std::string_view letter) {
    static constexpr std::string_view names[] = {
        "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta",   "theta",   "iota", "kappa",  "lambda", "mu",
        "nu",    "xi",   "omicron", "pi",  "rho",     "sigma", "sigma", "tau",    "upsilon", "phi", "chi",    "psi", "omega"};
    // The small letters U+03B1 to U+03C9 (final sigma among them) open with CE or CF.
    if (letter.empty() || (letter[0] != '\xCE' && letter[0] != '\xCF' && letter[0] != '\xE1')) return {};
    const std::string plain = platform::unicode::foldDiacritics(letter);
    std::size_t position = 0;
    const char32_t c = platform::unicode::decodeNext(plain, position);
    return c >= 0x3B1 && c <= 0x3C9 && position == plain.size() ? names[c - 0x3B1] : std::string_view{};
}

}  // namespace

std::string LuxTtsG2p::spellLetters(std::string_view word) const {
    std::vector<std::string> letterList;
    const std::string lower = platform::unicode::lowercased(word);
    for (std::string_view character : platform::unicode::graphemes(lower))
        if (platform::unicode::isAlphabetic(firstScalar(character))) letterList.emplace_back(character);
    std::string out;
    for (std::size_t k = 0; k < letterList.size(); ++k) {
        const bool last = k + 1 == letterList.size();
        const std::string name = letterName(letterList[k]);
        // A Greek letter by its name (θ, the letters of λόγος), stressed as the English lexicon
        // says it (omega on its second syllable).
        if (const std::string_view greek = name.empty() ? greekLetterName(letterList[k]) : std::string_view{}; !greek.empty()) {
            const auto row = lookup(greek);
            std::string said = row ? row->mid : oovPron(greek);
            if (!last) said = platform::unicode::replacingOccurrences(said, "ˈ", "ˌ");
            out += said;
            continue;
        }
        out += letterNameWithStress(name, last ? "ˈ" : "ˌ");
    }
    return out;
}

std::string LuxTtsG2p::suffixS(std::string_view pronunciation) {
    if (pronunciation.empty()) return {};
    const auto characters = platform::unicode::graphemes(pronunciation);
    const std::string_view last = characters.back();
    std::string out(pronunciation);
    if (last == "s" || last == "z" || last == "ʃ" || last == "ʒ" || last == "ʧ" || last == "ʤ") return out + "ɪz";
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

namespace {

bool readsAsAbbreviation(std::string_view spelling, std::string_view pronunciation) {
    return EnglishCompoundReading::readsAsAbbreviation(spelling, pronunciation);
}

}  // namespace

std::optional<std::string> LuxTtsG2p::unsayableLetters(std::string_view lowerWord, bool knownRestOnly) const {
    if (lowerWord.empty() || !std::all_of(lowerWord.begin(), lowerWord.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    const std::string capitals = platform::unicode::asciiUppercased(lowerWord);
    if (EnglishPronounceableCapitals::makesSyllables(capitals)) return std::nullopt;
    // Consonants no English word begins with: those before the longest cluster that can begin
    // one are letters, the rest a word (cgroup as c group, kprobe, vmbus, xlib). A short word
    // that begins as words do but makes no syllables is an initialism (usb, amd, icmp).
    // Beside the clusters that begin English words, those that begin loanwords and names
    // (schtick, xanthic, rhapsody, psalm, gnome, kludge, fjord).
    const auto begins = [](std::string_view consonants) {
        static const std::set<std::string, std::less<>> borrowed = {
            "X", "SCH", "SCHL", "SCHM", "SCHN", "SCHR", "SCHT", "SCHW", "SHL", "SHM", "SHN", "SHW", "THW",
            "RH", "PS", "PN", "GN", "MN", "PT", "TS", "ZH", "KH", "DW", "GW", "SV", "KL", "FJ"};
        return EnglishPronounceableCapitals::beginsWords(consonants) || borrowed.contains(consonants);
    };
    const std::size_t vowel = lowerWord.find_first_of("aeiouy");
    const std::string onset = capitals.substr(0, std::min(vowel, capitals.size()));
    if (begins(onset))
        return lowerWord.size() <= 4 && !knownRestOnly ? std::optional(spellLetters(lowerWord)) : std::nullopt;
    if (vowel == std::string_view::npos || vowel + 1 == lowerWord.size())
        return knownRestOnly ? std::nullopt : std::optional(spellLetters(lowerWord));
    std::size_t cut = 0;
    while (!begins(std::string_view(onset).substr(cut))) ++cut;
    const std::string_view rest = lowerWord.substr(cut);
    const auto row = lookup(rest);
    if (knownRestOnly && (rest.size() < 3 || !row || row->mid.empty() || readsAsAbbreviation(rest, row->mid)))
        return std::nullopt;
    return spellLetters(lowerWord.substr(0, cut)) + " " + (row && !row->mid.empty() ? row->mid : oovPron(rest));
}

std::string LuxTtsG2p::oovPron(std::string_view word, const std::stop_token& stop) const {
    throwIfStopRequested(stop);
    if (auto said = EnglishSystemWords::read(word, [this, &stop](std::string_view part) -> std::optional<std::string> {
            if (part[0] >= 'A' && part[0] <= 'Z') return spellLetters(part);
            const auto row = lookup(part);
            return row && !row->mid.empty() ? row->mid : oovPron(part, stop);
        }))
        return *said;
    const std::string w = withPlainApostrophes(platform::unicode::lowercased(word));
    for (std::string_view ending : {"'s", "s'"}) {
        if (!endsWith(w, ending)) continue;
        if (auto row = lookup(std::string_view(w).substr(0, w.size() - ending.size()))) return suffixS(row->mid);
    }
    if (endsWith(w, "s"))
        if (auto row = lookup(std::string_view(w).substr(0, w.size() - 1));
            row && !readsAsAbbreviation(std::string_view(w).substr(0, w.size() - 1), row->mid))
            return suffixS(row->mid);
    // A closing quote written against the word ('hello').
    if (const std::string_view bare = platform::unicode::trimmingTrailingAscii(word, "'");
        !bare.empty() && bare.size() < word.size()) {
        if (auto row = lookup(bare)) return row->mid;
        return oovPron(bare, stop);
    }
    // The possessive of a word the lexicon lacks: the word said as it would be, with its s.
    if (endsWith(w, "'s") && w.size() > 2) {
        const std::string_view bare = word.substr(0, word.size() - (word.ends_with("\u2019s") ? 4 : 2));
        return suffixS(oovPron(bare, stop));
    }
    // Capitals are spelled (HTML, HTTP) unless their letters make a word (COBOL, FEMA).
    if (platform::unicode::graphemeCount(word) > 1 && isAllUppercase(word) && word.find('\'') == std::string_view::npos &&
        !EnglishPronounceableCapitals::saidAsWord(word))
        return spellLetters(word);
    // The plural of capitals (URLs, RPMs, ACLs): the capitals as they are read, with their s,
    // not the last capital as a word of its own (AC Ls).
    if (word.size() >= 3 && word.back() == 's' && isAllUppercase(word.substr(0, word.size() - 1)) &&
        std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= 'A' && c <= 'Z'; }))
        return suffixS(oovPron(word.substr(0, word.size() - 1), stop));
    const auto parts = camelParts(word);
    if (parts.size() < 2) {
        // A capitalised word is more often a name than a pair of words: only long parts count
        // (Flowcharts, not Handey as hand and ey). One in capitals is no name (README), nor one
        // that opens with out, over or under, which make compounds and seldom names (Outbox, Overdub).
        const bool named = isUppercase(firstScalar(word)) && !isAllUppercase(word) && !w.starts_with("out") &&
                           !w.starts_with("over") && !w.starts_with("under");
        if (auto derived = derivedPron(w, named ? 4 : 3)) return *derived;
        throwIfStopRequested(stop);
        if (auto named = unsayableLetters(w, w != word)) return *named;
        // Post- keeps its long o and the stress before a rest no rule above reads (postinst,
        // postgres), which the letter rules would give the o of "cost".
        if (w.starts_with("post") && w.size() >= 7)
            if (auto rest = letterToSound(std::string_view(w).substr(4), stop))
                return "pˈoʊst" + EnglishCompoundReading::withSecondaryStress(*rest);
        if (auto sounded = letterToSound(w, stop)) return *sounded;
    }
    if (parts.size() >= 2) {
        std::string out;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (k > 0) out += ' ';
            const std::string& part = parts[k];
            if (platform::unicode::graphemeCount(part) == 1 && isLetter(firstScalar(part)))
                out += letterNameWithStress(letterName(platform::unicode::lowercased(part)), "ˈ");
            else if (auto row = lookup(part); row && !readsAsAbbreviation(part, row->mid))  // dep in depType
                out += row->mid;
            else
                out += oovPron(part, stop);
        }
        return out;
    }
    return spellLetters(word);
}

namespace {

enum class Ending { plural, past, progressive, plain, agent };

struct Suffix {
    std::string_view spelling;
    Ending ending;
    std::string_view sound;  // for a plain ending
    std::string_view restoresY;  // the stem's y the spelling turned into i ("ies", "ied")
};

// Longer spellings first, so "ness" is tried before "s".
constexpr Suffix suffixes[] = {
    {"nesses", Ending::plain, "nəsɪz", ""}, {"ments", Ending::plain, "mənts", ""}, {"ness", Ending::plain, "nəs", ""},
    {"less", Ending::plain, "ləs", ""},     {"ment", Ending::plain, "mənt", ""},   {"ably", Ending::plain, "əbliː", ""},
    {"ally", Ending::plain, "əliː", ""},  // after -ic alone (dynamically)
    {"able", Ending::plain, "əbəl", ""},    {"iest", Ending::plain, "əst", "y"}, {"ful", Ending::plain, "fəl", ""},
    {"ing", Ending::progressive, "", ""},   {"ers", Ending::plain, "əɹz", ""},     {"ors", Ending::agent, "əɹz", ""},
    {"or", Ending::agent, "əɹ", ""},     {"est", Ending::plain, "əst", ""},
    {"ier", Ending::plain, "əɹ", "y"},      {"ily", Ending::plain, "liː", "y"},   {"ies", Ending::plural, "", "y"},
    {"ied", Ending::past, "", "y"},         {"es", Ending::plural, "", ""},        {"ed", Ending::past, "", ""},
    {"er", Ending::plain, "əɹ", ""},        {"ly", Ending::plain, "liː", ""},      {"s", Ending::plural, "", ""},
};

struct Prefix {
    std::string_view spelling, sound;
    std::string_view stressed;  // the sound with the main stress, where a noun it makes takes it there
};

constexpr Prefix prefixes[] = {
    {"counter", "kˌaʊntəɹ", "kˈaʊntəɹ"}, {"pseudo", "sˌuːdoʊ", "sˈuːdoʊ"}, {"super", "sˌuːpəɹ", "sˈuːpəɹ"},
    {"under", "ˌʌndəɹ", ""},             {"inter", "ˌɪntəɹ", ""},          {"cyber", "sˌaɪbəɹ", "sˈaɪbəɹ"},
    {"hyper", "hˌaɪpəɹ", "hˈaɪpəɹ"},     {"hexa", "hˌɛksə", "hˈɛksə"},     {"micro", "mˌaɪkɹoʊ", "mˈaɪkɹoʊ"}, {"multi", "mˌʌltiː", ""},
    {"over", "ˌoʊvəɹ", ""},              {"anti", "ˌæntiː", ""},           {"semi", "sˌɛmiː", ""},
    {"auto", "ˌɔːtoʊ", "ˈɔːtoʊ"},
    {"post", "pˌoʊst", "pˈoʊst"},        {"self", "sˌɛlf", ""},            {"non", "nˌɑːn", ""},
    {"out", "ˌaʊt", ""},                 {"sub", "sˌʌb", "sˈʌb"},          {"dis", "dɪs", ""},
    {"mis", "mɪs", ""},                  {"pre", "pɹiː", ""},              {"un", "ʌn", ""},
    {"re", "ɹiː", ""},                   {"de", "dɪ", ""},                 {"en", "ɛn", ""},
    {"con", "kən", ""},
};



bool isConsonantLetter(char c) { return c >= 'a' && c <= 'z' && std::string_view("aeiouy").find(c) == std::string_view::npos; }

// The last sound of a pronunciation, stress marks and length left aside.
std::string_view lastSound(std::string_view pronunciation) {
    const auto characters = platform::unicode::graphemes(pronunciation);
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        if (*it != "ː" && *it != "ˈ" && *it != "ˌ") return *it;
    return {};
}


}  // namespace

std::optional<std::string> LuxTtsG2p::derivedPron(std::string_view lowerWord, std::size_t compoundPart) const {
    const std::string w(lowerWord);
    if (platform::unicode::graphemeCount(w) < 4 ||
        !std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;

    // An ending on a known stem: the stem as written, with its silent e back, with its doubled
    // consonant single, or with the y its ending turned into i.
    const auto suffixed = [this](const std::string& w) -> std::optional<std::string> {
        for (const Suffix& suffix : suffixes) {
            if (!endsWith(w, suffix.spelling) || w.size() < suffix.spelling.size() + 3) continue;
            const std::string base = w.substr(0, w.size() - suffix.spelling.size());
            if (suffix.spelling == "ally" && !base.ends_with("ic")) continue;
            // The one who does what a verb in -t says: resistor, selector, emulator (not cursor).
            if (suffix.ending == Ending::agent && !base.ends_with("t")) continue;
            std::vector<std::string> stems;
            if (!suffix.restoresY.empty()) {
                stems.push_back(base + std::string(suffix.restoresY));
            } else {
                stems.push_back(base);
                if (suffix.spelling != "s" && suffix.spelling != "ly" && suffix.spelling != "ness" &&
                    suffix.spelling != "less" && suffix.spelling != "ful" && suffix.spelling != "ment")
                    stems.push_back(base + "e");
                const std::size_t n = base.size();
                if (n >= 4 && base[n - 1] == base[n - 2] && isConsonantLetter(base[n - 1]))
                    stems.push_back(base.substr(0, n - 1));
            }
            for (const std::string& stem : stems) {
                const auto row = lookup(stem);
                if (!row || row->mid.empty() || readsAsAbbreviation(stem, row->mid)) continue;
                std::string mid = row->mid;
                if (suffix.ending == Ending::agent)  // its verb's reading (extractor, not the noun extract)
                    if (const auto readings = tables_->homographs.find(stem); readings != tables_->homographs.end())
                        if (const auto verb = readings->second.find("verb"); verb != readings->second.end()) mid = verb->second;
                switch (suffix.ending) {
                case Ending::plural: return suffixS(mid);
                case Ending::progressive: return mid + "ɪŋ";
                case Ending::past: {
                    const std::string_view last = lastSound(mid);
                    if (last == "t" || last == "d") return mid + "əd";
                    const bool voiceless = last == "p" || last == "k" || last == "f" || last == "s" || last == "ʃ" ||
                                           last == "ʧ" || last == "θ";
                    return mid + (voiceless ? "t" : "d");
                }
                case Ending::plain:
                case Ending::agent: return mid + std::string(suffix.sound);
                }
            }
        }
        return std::nullopt;
    };
    if (auto fromStem = suffixed(w)) return fromStem;
    // A prefix on a known word: unshaken, reorganised, postpetroleum, decrypt, enqueue, autodetected.
    for (const Prefix& prefix : prefixes) {
        if (!w.starts_with(prefix.spelling) || w.size() < prefix.spelling.size() + 4) continue;
        const std::string rest = w.substr(prefix.spelling.size());
        // de-, en- and con- only before a word or a word with its ending: deprecated is no
        // de-precated, contrary no con-trary; con- before five letters or more (contrib is no con-trib).
        const bool bare = prefix.spelling == "de" || prefix.spelling == "en" || prefix.spelling == "con";
        if (prefix.spelling == "con" && rest.size() < 5) continue;
        std::optional<std::string> restPron;
        if (auto row = lookup(rest)) restPron = row->mid;
        else restPron = bare ? suffixed(rest) : derivedPron(rest, 0);
        // What they and re- (again) make is a verb: decompress, rewind, not de-compress the noun
        // nor the wind that blows.
        if (const auto readings = tables_->homographs.find(rest);
            (bare || prefix.spelling == "re") && readings != tables_->homographs.end())
            if (const auto verb = readings->second.find("verb"); verb != readings->second.end()) restPron = verb->second;
        // And so is its -s form (rewinds), whose verb the table holds under the bare form.
        if (rest.size() > 4 && rest.back() == 's' && (bare || prefix.spelling == "re"))
            if (const auto readings = tables_->homographs.find(rest.substr(0, rest.size() - 1));
                readings != tables_->homographs.end())
                if (const auto verb = readings->second.find("verb"); verb != readings->second.end())
                    restPron = suffixS(verb->second);
        if (restPron && readsAsAbbreviation(rest, *restPron)) continue;
        if (restPron && !restPron->empty()) {
            if (!prefix.stressed.empty() && EnglishCompoundReading::prefixTakesStress(rest))
                return std::string(prefix.stressed) + EnglishCompoundReading::withSecondaryStress(*restPron);
            return std::string(prefix.sound) + *restPron;
        }
    }
    // Two known words: flowcharts, barstool, login.
    if (compoundPart == 0) return std::nullopt;
    // No spelling shrinks by more than three times (a curly apostrophe or the Kelvin sign to one
    // byte): a longer part is in no row, and is not copied for the lookup at each split of a long word.
    const std::size_t longestPart = 3 * tables_->longestEntry;
    return EnglishCompoundReading::read(w, compoundPart, {}, [&](std::string_view part, bool second) -> std::optional<std::string> {
        if (const auto row = part.size() <= longestPart ? lookup(part) : std::nullopt) return row->mid;
        if (second && part.size() >= 4) return derivedPron(part, 0);
        return std::nullopt;
    });
}

}  // namespace kestrune::tts
