// The word-level rules of the Spanish front end: letters to segments, glides and nuclei,
// syllables, the stressed syllable and its marks.
#include <algorithm>
#include <map>
#include <set>

#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

using namespace phoneme_text;
using Kind = SpanishG2P::SegmentKind;

bool isSpanishLetter(std::string_view character) {
    static const std::set<std::string, std::less<>> letters = [] {
        std::set<std::string, std::less<>> set;
        for (const auto& c : characters("abcdefghijklmnopqrstuvwxyzáéíóúüñ")) set.insert(c);
        return set;
    }();
    return letters.contains(character);
}

bool isOneOf(std::string_view character, std::initializer_list<std::string_view> set) {
    for (const auto member : set)
        if (character == member) return true;
    return false;
}

bool isFrontVowelLetter(std::string_view character) { return isOneOf(character, {"e", "i", "é", "í"}); }

std::string stripAccent(std::string_view character) {
    static const std::map<std::string, std::string, std::less<>> plain = {
        {"á", "a"}, {"é", "e"}, {"í", "i"}, {"ó", "o"}, {"ú", "u"}, {"ü", "u"}};
    const auto found = plain.find(character);
    return found == plain.end() ? std::string(character) : found->second;
}

const std::set<std::string, std::less<>>& onsetClusters() {
    static const std::set<std::string, std::less<>> set = {"pɾ", "bɾ", "tɾ", "dɾ", "kɾ", "ɡɾ", "fɾ",
                                                           "pl", "bl", "kl", "ɡl", "fl", "tl"};
    return set;
}

const std::map<std::string, std::string, std::less<>>& fallingDiphthongs() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"ai", "I"}, {"au", "W"}, {"ei", "A"}, {"oi", "oɪ"}, {"eu", "eʊ"}, {"ui", "uj"}, {"ou", "oʊ"}};
    return table;
}

std::string phones(const std::vector<std::size_t>& positions, const std::vector<SpanishG2P::Segment>& segments) {
    std::string out;
    for (const auto position : positions) out += segments[position].phone;
    return out;
}

}  // namespace

std::string SpanishG2P::phonemizeWord(std::string_view word, Stress stress) {
    const std::string w =
        platform::unicode::lowercased(platform::unicode::normalize(word, platform::unicode::NormalizationForm::nfc));
    const auto letters = characters(w);
    if (stress == Stress::primary && letters.size() > 6 && endsWith(w, "mente"))
        return phonemizeWord(w.substr(0, w.size() - 5), Stress::primary) + "mˈente";

    // Stressed by the folded letters: a final ë or å ends in a vowel as a final e or a does.
    const std::string folded = foldForeign(w);
    auto segments = segment(characters(folded));
    // The written syllables choose the stress: an i or u without an accent joins the vowel beside
    // it there (patria, vidrio, rio), even where it is said apart after a liquid.
    auto written = segments;
    const auto writtenSyllables = syllabify(written, false);
    const auto syllables = syllabify(segments);
    if (!syllables || !writtenSyllables) {
        std::string out;
        for (const auto& s : segments) out += s.phone;
        return out;
    }
    std::size_t stressed = stressedSyllable(folded, segments, *syllables);
    const auto& writtenNucleus = (*writtenSyllables)[stressedSyllable(folded, written, *writtenSyllables)].nucleus;
    const auto strong = std::find_if(writtenNucleus.begin(), writtenNucleus.end(),
                                     [&](std::size_t position) { return written[position].kind == Kind::vowel; });
    const std::size_t stressedVowel = strong == writtenNucleus.end() ? writtenNucleus.front() : *strong;
    for (std::size_t i = 0; i < syllables->size(); ++i) {
        const auto& nucleus = (*syllables)[i].nucleus;
        if (std::find(nucleus.begin(), nucleus.end(), stressedVowel) != nucleus.end()) stressed = i;
    }
    std::string out;
    for (std::size_t i = 0; i < syllables->size(); ++i) {
        const Syllable& syllable = (*syllables)[i];
        auto [before, after] = nucleus(syllable.nucleus, segments);
        std::string mark;
        if (stress == Stress::primary && i == stressed) mark = "ˈ";
        else if (stress == Stress::primary && i + 1 < stressed && i % 2 == 0) mark = "ˌ";
        else if (stress == Stress::secondary && i == stressed) mark = "ˌ";

        // Open e before n closing the stressed syllable: siento, tengo (not bien).
        if (stress == Stress::primary && i == stressed && after == "e" && !syllable.coda.empty() &&
            segments[syllable.coda.front()].phone == "n" &&
            (syllable.coda.size() > 1 || (i + 1 < syllables->size() && !(*syllables)[i + 1].onset.empty())))
            after = "ɛ";
        out += phones(syllable.onset, segments) + before + mark + after + phones(syllable.coda, segments);
    }
    return out;
}

std::string SpanishG2P::foldForeign(std::string_view word) {
    // A grave accent marks the stressed vowel where it is written (Catalan, Italian), as the acute
    // does, unless an acute is written too; these letters have no mark to take off, and are read
    // as the letter they resemble.
    static const std::map<std::string, std::string, std::less<>> grave = {
        {"à", "á"}, {"è", "é"}, {"ì", "í"}, {"ò", "ó"}, {"ù", "ú"}};
    static const std::map<std::string, std::string, std::less<>> nearest = {{"ı", "i"}, {"ø", "o"}, {"ł", "l"}};
    const auto letters = characters(word);
    const bool acute = std::any_of(letters.begin(), letters.end(),
                                   [](const std::string& c) { return isOneOf(c, {"á", "é", "í", "ó", "ú"}); });
    std::string out;
    for (const auto& character : letters) {
        if (isSpanishLetter(character)) {
            out += character;
            continue;
        }
        if (const auto found = grave.find(character); !acute && found != grave.end()) {
            out += found->second;
            continue;
        }
        if (const auto found = nearest.find(character); found != nearest.end()) {
            out += found->second;
            continue;
        }
        std::u32string kept;
        for (const char32_t scalar :
             scalars(platform::unicode::normalize(character, platform::unicode::NormalizationForm::nfd)))
            if (!platform::unicode::isDiacritic(scalar)) kept.push_back(scalar);
        const std::string rest = utf8(kept);
        const auto restCharacters = characters(rest);
        bool allSpanish = !restCharacters.empty();
        for (const auto& c : restCharacters) allSpanish = allSpanish && isSpanishLetter(c);
        if (allSpanish) out += rest;
    }
    return out;
}

std::vector<SpanishG2P::Segment> SpanishG2P::segment(const std::vector<std::string>& letters) {
    std::vector<Segment> segments;
    const std::size_t n = letters.size();
    const auto consonant = [&](std::string phone) { segments.push_back({std::move(phone), Kind::consonant, false}); };
    for (std::size_t i = 0; i < n;) {
        const std::string& letter = letters[i];
        const std::string next = i + 1 < n ? letters[i + 1] : "";
        std::size_t consumed = 1;
        if (isOneOf(letter, {"a", "e", "o", "á", "é", "ó"})) {
            segments.push_back({stripAccent(letter), Kind::vowel, letter != stripAccent(letter)});
        } else if (isOneOf(letter, {"i", "í", "u", "ú", "ü"})) {
            const bool accented = letter == "í" || letter == "ú";
            segments.push_back({isOneOf(letter, {"i", "í"}) ? "i" : "u", accented ? Kind::vowel : Kind::glide, accented});
        } else if (letter == "y") {
            if (!next.empty() && isOneOf(next, {"a", "e", "i", "o", "u", "á", "é", "í", "ó", "ú", "ü"})) {
                consonant("ʝ");
            } else if (i + 1 == n && !segments.empty() && segments.back().phone == "u") {
                segments.back().kind = Kind::vowel;  // muy, hay-like endings after u
                consonant("j");
            } else {
                segments.push_back({"i", Kind::glide, false});
            }
        } else if (letter == "c") {
            if (next == "h") {
                consonant("ʧ");
                consumed = 2;
            } else {
                consonant(isFrontVowelLetter(next) ? "θ" : "k");
            }
        } else if (letter == "q") {
            consonant("k");
            if (next == "u") consumed = 2;
        } else if (letter == "g") {
            if (i + 1 == n && !segments.empty() && segments.back().phone == "n") {
                segments.back().phone = "ŋ";
            } else if (isFrontVowelLetter(next)) {
                consonant("x");
            } else if (next == "u" && i + 2 < n && isFrontVowelLetter(letters[i + 2])) {
                consonant("ɡ");
                consumed = 2;
            } else {
                consonant("ɡ");
            }
        } else if (letter == "j") {
            consonant("x");
        } else if (letter == "h") {
            if (i != 0 && i + 1 != n) consonant("");  // keeps the vowels around it apart
        } else if (letter == "l") {
            consonant(next == "l" ? "ʎ" : "l");
            if (next == "l") consumed = 2;
        } else if (letter == "r") {
            if (next == "r") {
                consonant("r");
                consumed = 2;
            } else if (i == 0 || (!segments.empty() && isOneOf(segments.back().phone, {"n", "l", "s"}))) {
                consonant("r");
            } else {
                consonant("ɾ");
            }
        } else if (letter == "ñ") {
            consonant("ɲ");
        } else if (letter == "v") {
            consonant("b");
        } else if (letter == "z") {
            consonant("θ");
        } else if (letter == "x") {
            consonant("k");
            consonant("s");
        } else {
            consonant(letter);
        }
        i += consumed;
    }
    return segments;
}

std::optional<std::vector<SpanishG2P::Syllable>> SpanishG2P::syllabify(std::vector<Segment>& segments,
                                                                       bool hiatusAfterLiquid) {
    const std::size_t n = segments.size();
    if (n == 0) return std::nullopt;
    const auto is = [&](std::size_t j, Kind kind) { return segments[j].kind == kind; };

    // 1. Glides at the edges and between consonants are vowels.
    if (is(0, Kind::glide) && (n == 1 || is(1, Kind::consonant))) segments[0].kind = Kind::vowel;
    for (std::size_t j = 1; j < n; ++j) {
        if (!is(j, Kind::glide)) continue;
        if (j == n - 1 ? is(j - 1, Kind::consonant) : is(j - 1, Kind::consonant) && is(j + 1, Kind::consonant))
            segments[j].kind = Kind::vowel;
    }
    if (n > 1) {
        // 2. Hiatus after a liquid: criar, rio.
        for (std::size_t j = 1; hiatusAfterLiquid && j + 1 < n; ++j) {
            const std::string& liquid = segments[j - 1].phone;
            if (is(j, Kind::glide) && is(j + 1, Kind::vowel) && (liquid == "l" || liquid == "r" || liquid == "ɾ") &&
                (j == 1 || is(j - 2, Kind::consonant) || liquid == "r"))
                segments[j].kind = Kind::vowel;
        }
        // 3. The second of two glides is the nucleus: ciudad, cuidado.
        for (std::size_t j = 1; j < n; ++j)
            if (is(j - 1, Kind::glide) && is(j, Kind::glide)) segments[j].kind = Kind::vowel;
    }

    // 4. Nucleus groups.
    std::vector<std::vector<std::size_t>> groups;
    bool open = false;
    bool openHasVowel = false;
    for (std::size_t j = 0; j < n; ++j) {
        if (is(j, Kind::consonant)) {
            open = false;
            continue;
        }
        const bool vowel = is(j, Kind::vowel);
        if (!open || (vowel && openHasVowel)) {
            groups.emplace_back();
            open = true;
            openHasVowel = false;
        }
        groups.back().push_back(j);
        openHasVowel = openHasVowel || vowel;
    }
    if (groups.empty()) return std::nullopt;

    // 6. Consonants between nuclei: one goes to the next onset, two only when they form a cluster.
    std::vector<Syllable> syllables(groups.size());
    for (std::size_t j = 0; j < groups.front().front(); ++j) syllables.front().onset.push_back(j);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        syllables[g].nucleus = groups[g];
        const std::size_t start = groups[g].back() + 1;
        const std::size_t end = g + 1 < groups.size() ? groups[g + 1].front() : n;
        if (g + 1 == groups.size()) {
            for (std::size_t j = start; j < end; ++j) syllables[g].coda.push_back(j);
            break;
        }
        std::size_t onsetStart = end;
        if (end - start <= 1) onsetStart = start;
        else if (onsetClusters().contains(segments[end - 2].phone + segments[end - 1].phone)) onsetStart = end - 2;
        else onsetStart = end - 1;
        for (std::size_t j = start; j < onsetStart; ++j) syllables[g].coda.push_back(j);
        for (std::size_t j = onsetStart; j < end; ++j) syllables[g + 1].onset.push_back(j);
    }
    return syllables;
}

std::size_t SpanishG2P::stressedSyllable(std::string_view word, const std::vector<Segment>& segments,
                                         const std::vector<Syllable>& syllables) {
    for (std::size_t i = 0; i < syllables.size(); ++i)
        for (const auto position : syllables[i].nucleus)
            if (segments[position].accented) return i;
    if (syllables.size() <= 1) return 0;
    const auto letters = characters(word);
    // A y that ends a word after a consonant is its vowel (Murphy, penalty), as an i would be.
    const bool vowelY = !letters.empty() && letters.back() == "y" && !segments.empty() &&
                        segments.back().kind == Kind::vowel;
    // English -ing and Latin -um are never stressed where Spanish reads them (camping, mitin-like
    // binding; álbum, quórum, Pentium), though they end in a consonant.
    // A Spanish plural adds -es after a consonant, so a plain -s after one is a borrowed plural
    // (commits, buffers, settings), stressed where its singular is (commit, buffer, setting). A w
    // there ends a vowel (windows, news).
    std::string_view stem = word;
    std::string_view last = letters.empty() ? std::string_view() : std::string_view(letters.back());
    if (letters.size() > 2 && last == "s" && !isOneOf(letters[letters.size() - 2], {"a", "e", "i", "o", "u", "y", "w", "s"})) {
        stem.remove_suffix(1);
        last = letters[letters.size() - 2];
    }
    const bool penultimate = vowelY || endsWith(stem, "ing") || endsWith(stem, "um") ||
                             isOneOf(last, {"a", "e", "i", "o", "u", "n", "s"});
    return penultimate ? syllables.size() - 2 : syllables.size() - 1;
}

std::pair<std::string, std::string> SpanishG2P::nucleus(const std::vector<std::size_t>& positions,
                                                        const std::vector<Segment>& segments) {
    const auto text = [&](std::size_t k) {
        const Segment& s = segments[positions[k]];
        if (s.kind == Kind::glide) return std::string(s.phone == "i" ? "j" : "w");
        return s.phone;
    };
    const auto joined = [&](std::size_t from, std::size_t to) {
        std::string out;
        for (std::size_t k = from; k < to; ++k) out += text(k);
        return out;
    };
    const std::size_t count = positions.size();
    if (count >= 2 && segments[positions[count - 1]].kind == Kind::glide &&
        segments[positions[count - 2]].kind == Kind::vowel) {
        const auto found =
            fallingDiphthongs().find(segments[positions[count - 2]].phone + segments[positions[count - 1]].phone);
        if (found != fallingDiphthongs().end()) return {joined(0, count - 2), found->second};
    }
    std::size_t v = count - 1;
    for (std::size_t k = 0; k < count; ++k)
        if (segments[positions[k]].kind == Kind::vowel) {
            v = k;
            break;
        }
    return {joined(0, v), joined(v, count)};
}

}  // namespace kestrune::tts
