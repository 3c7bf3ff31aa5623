// A Latin word inside Chinese text as English says it (App, Linux), from the English lexicon
// alone: a lone letter and short capitals by the English letters' names (B超, GDP); none for a word
// said in none of the ways below, which then keeps its letters' Chinese names. The neural model is
// never asked, so Chinese text needs no download of it. A word the lexicon lacks is still said as
// a word where it can be: two lexicon words written as one (makefile), letters that make English
// syllables (debhelper, Google) by English letter-to-sound rules, letters beside a word (gmail,
// systemd) spelled before or after it; letters that make none (usr, dpkg) are spelled, and
// longer capitals (PCMCIA) by their English names; a contraction or a possessive (doesn't,
// Debian's) as English says it.
#pragma once

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

// A word's pronunciation as the English lexicon lists it, as written or else by its key; none
// for a word it lacks. Nothing is guessed.
inline std::optional<std::string> englishLexiconPronunciation(const KokoroAneEnglishPhonemizer& english, std::string_view word) {
    auto found = english.caseSensitiveWordToPhonemes.find(std::string(word));
    if (found == english.caseSensitiveWordToPhonemes.end()) {
        found = english.wordToPhonemes.find(KokoroAneEnglishPhonemizer::normalizeKey(word));
        if (found == english.wordToPhonemes.end()) return std::nullopt;
    }
    std::string phonemes;
    for (const std::string& token : found->second) phonemes += token;
    return phonemes;
}

namespace english_lexicon_reading_detail {

// Letter-to-sound output in the lexicon's notation: its diphthongs are single letters (A for eɪ)
// and its long vowels carry no length mark.
inline std::string inLexiconNotation(std::string_view sounds) {
    static constexpr std::pair<std::string_view, std::string_view> notation[] = {
        {"eɪ", "A"}, {"aɪ", "I"}, {"oʊ", "O"}, {"aʊ", "W"}, {"ɔɪ", "Y"}, {"ː", ""}};
    std::string out;
    for (std::size_t at = 0; at < sounds.size();) {
        bool replaced = false;
        for (const auto& [from, to] : notation) {
            if (sounds.substr(at).starts_with(from)) {
                out += to;
                at += from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += sounds[at++];
    }
    return out;
}

inline bool isLowerAscii(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace english_lexicon_reading_detail

// Two words the lexicon lists, of three letters or more each, written as one (makefile,
// logcheck, bootloader), said as a compound: the second keeps only a lesser stress. Of several
// cuts, the one whose shorter word is longest, the first of those. None when no such pair makes up the word;
// `lowerWord` is in small letters.
inline std::optional<std::string> englishCompoundPronunciation(const KokoroAneEnglishPhonemizer& english,
                                                               std::string_view lowerWord) {
    constexpr std::size_t shortest = 3;
    if (lowerWord.size() < 2 * shortest || !english_lexicon_reading_detail::isLowerAscii(lowerWord)) return std::nullopt;
    const KokoroAneEnglishPhonemizer::Tokens* first = nullptr;
    const KokoroAneEnglishPhonemizer::Tokens* second = nullptr;
    std::size_t best = 0;
    for (std::size_t cut = shortest; cut + shortest <= lowerWord.size(); ++cut) {
        const std::size_t shorter = std::min(cut, lowerWord.size() - cut);
        if (shorter <= best) continue;
        // A vowel after the cut may belong to the letters before it (resolver is no res+olver,
        // chooser no cho+oser): such a cut needs a first word of four letters or more that ends
        // in a consonant (bulls+eye, partition+ing).
        const auto vowel = [](char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; };
        if (vowel(lowerWord[cut]) && (cut < 4 || vowel(lowerWord[cut - 1]))) continue;
        const auto head = english.wordToPhonemes.find(std::string(lowerWord.substr(0, cut)));
        if (head == english.wordToPhonemes.end()) continue;
        const auto tail = english.wordToPhonemes.find(std::string(lowerWord.substr(cut)));
        if (tail == english.wordToPhonemes.end()) continue;
        first = &head->second;
        second = &tail->second;
        best = shorter;
    }
    if (first == nullptr) return std::nullopt;
    std::string phonemes;
    for (const std::string& token : *first) phonemes += token;
    for (std::string token : *second) {
        for (std::size_t at = token.find("ˈ"); at != std::string::npos; at = token.find("ˈ", at))
            token.replace(at, std::string_view("ˈ").size(), "ˌ");
        phonemes += token;
    }
    return phonemes;
}

// A word the lexicon lacks that is a word it lists with an ending (scripting, dialogs, kerned,
// composited, strumming, titling, binaries), said as that word and the ending, which English
// says by the word's last sound: before a cut into two listed words, whose second half is then
// often a rare word (scrip+ting, spann+ers). None for any other word; `lowerWord` is in small letters.
inline std::optional<std::string> englishInflectedPronunciation(const KokoroAneEnglishPhonemizer& english,
                                                                std::string_view lowerWord) {
    if (lowerWord.size() < 5 || std::string_view("sdgr").find(lowerWord.back()) == std::string_view::npos ||
        !english_lexicon_reading_detail::isLowerAscii(lowerWord))
        return std::nullopt;
    const auto listed = [&](const std::string& stem) -> const KokoroAneEnglishPhonemizer::Tokens* {
        if (stem.size() < 3) return nullptr;
        const auto found = english.wordToPhonemes.find(stem);
        return found == english.wordToPhonemes.end() ? nullptr : &found->second;
    };
    enum class Ending { plural, past, progressive, agent, agents };
    static constexpr std::pair<std::string_view, Ending> endings[] = {
        {"ing", Ending::progressive}, {"ers", Ending::agents}, {"er", Ending::agent}, {"ies", Ending::plural},
        {"es", Ending::plural}, {"s", Ending::plural}, {"ied", Ending::past}, {"ed", Ending::past}};
    for (const auto& [letters, ending] : endings) {
        if (!lowerWord.ends_with(letters)) continue;
        const std::string base(lowerWord.substr(0, lowerWord.size() - letters.size()));
        if (base.empty()) continue;
        // The stem as written before the ending: as it stands, with its silent e (titl-ing), its y
        // (binar-ies) or without a doubled last consonant (strumm-ing).
        const KokoroAneEnglishPhonemizer::Tokens* stem = nullptr;
        if (letters == "ies" || letters == "ied") {
            stem = listed(base + "y");
        } else if (letters == "s" || letters == "es") {
            stem = listed(base);
        } else {
            // The silent e first: a stem without one would have doubled its consonant (tiling is
            // no til-ing, which would be tilling).
            stem = listed(base + "e");
            if (!stem) stem = listed(base);
            if (!stem && base.size() >= 2 && base.back() == base[base.size() - 2] &&
                std::string_view("aeiouy").find(base.back()) == std::string_view::npos)
                stem = listed(base.substr(0, base.size() - 1));
        }
        // An e before the s is an ending of its own only after a hissing letter (boxes, not bikes).
        if (letters == "es" && stem) {
            const char last = base.back();
            if (!(last == 's' || last == 'x' || last == 'z' || base.ends_with("ch") || base.ends_with("sh"))) stem = nullptr;
        }
        if (!stem) continue;
        std::string phonemes;
        for (const std::string& token : *stem) phonemes += token;
        // The last sound of the stem, stress marks aside.
        std::string last;
        for (const std::string& sound : phoneme_text::characters(phonemes))
            if (sound != "ˈ" && sound != "ˌ") last = sound;
        const auto among = [&](std::initializer_list<std::string_view> sounds) {
            return std::find(sounds.begin(), sounds.end(), last) != sounds.end();
        };
        switch (ending) {
            case Ending::plural:
                phonemes += among({"s", "z", "ʃ", "ʒ", "ʧ", "ʤ"}) ? "əz" : among({"p", "t", "k", "f", "θ"}) ? "s" : "z";
                break;
            case Ending::past:
                phonemes += among({"t", "d"}) ? "əd" : among({"p", "k", "f", "θ", "s", "ʃ", "ʧ"}) ? "t" : "d";
                break;
            case Ending::progressive: phonemes += "ɪŋ"; break;
            case Ending::agent: phonemes += "əɹ"; break;
            case Ending::agents: phonemes += "əɹz"; break;
        }
        return phonemes;
    }
    return std::nullopt;
}

// A word's pronunciation as the lexicon lists it, else as two words it lists written as one, in
// small letters or capitalised (Username); none otherwise. For katakana, which is written by the
// sounds and not by the spelling where the sounds are known.
inline std::optional<std::string> englishWordPronunciation(const KokoroAneEnglishPhonemizer& english, std::string_view word) {
    if (auto listed = englishLexiconPronunciation(english, word)) return listed;
    if (word.empty()) return std::nullopt;
    std::string lower(word);
    lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
    if (auto inflected = englishInflectedPronunciation(english, lower)) return inflected;
    return englishCompoundPronunciation(english, lower);
}

inline std::optional<std::string> englishLexiconReading(const KokoroAneEnglishPhonemizer& english, std::string_view word) {
    if (word.empty()) return std::nullopt;
    const std::string written = word.size() == 1 ? platform::unicode::uppercased(word) : std::string(word);
    // The English front end's reading from the lexicon alone; none when it has no reading.
    const auto phonemized = [&](const std::string& text) -> std::optional<std::string> {
        try {
            return english.phonemize(text, [](const std::string&) { return std::optional<KokoroAneEnglishPhonemizer::Tokens>(); });
        } catch (const KokoroAneError&) {
            return std::nullopt;
        }
    };
    const auto spelled = [&](std::string_view letters) { return phonemized(platform::unicode::asciiUppercased(letters)); };
    // A contraction or a possessive (doesn't, Debian's) as the lexicon says it or its base.
    if (written.find('\'') != std::string::npos) {
        auto said = phonemized(written);
        if (said && said->find('\'') == std::string::npos) return said;
        return std::nullopt;
    }
    // Keys written short on keyboards, said as the word they stand for.
    static constexpr std::pair<std::string_view, std::string_view> keys[] = {{"ctrl", "control"}, {"esc", "escape"}};
    if (written.size() <= 4)
        for (const auto& [key, name] : keys)
            if (platform::unicode::asciiLowercased(written) == key) return englishLexiconPronunciation(english, name);
    const bool allCapitals = std::all_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool capitals = allCapitals && written.size() <= 5;
    // Two capitals after the small letters a word opens with (iOS, eID, tvOS) are letters: the
    // word is not the one its small letters spell (ios, eid), and is said part by part. A name
    // that opens with a capital (HiPS) or ends in more capitals (cURL) is said as it is.
    const bool capitalsAfterSmall = [&] {
        const std::size_t n = written.size();
        if (n < 3 || !(written[n - 1] >= 'A' && written[n - 1] <= 'Z') || !(written[n - 2] >= 'A' && written[n - 2] <= 'Z'))
            return false;
        return std::all_of(written.begin(), written.end() - 2, [](char c) { return c >= 'a' && c <= 'z'; });
    }();
    if (capitalsAfterSmall && !english.caseSensitiveWordToPhonemes.contains(written)) return std::nullopt;
    const bool listed = english.caseSensitiveWordToPhonemes.contains(written) ||
                        english.wordToPhonemes.contains(KokoroAneEnglishPhonemizer::normalizeKey(written));
    // A word in small letters, or capitalised as a name is, that the lexicon lacks.
    if (!listed && !capitals) {
        std::string lower = allCapitals ? platform::unicode::asciiLowercased(written) : written;
        lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
        if (english_lexicon_reading_detail::isLowerAscii(lower)) {
            if (auto inflected = englishInflectedPronunciation(english, lower)) return inflected;
            if (auto compound = englishCompoundPronunciation(english, lower)) return compound;
            const std::string capitalLetters = platform::unicode::asciiUppercased(lower);
            if (EnglishPronounceableCapitals::makesSyllables(capitalLetters))
                if (auto sounded = LuxTtsG2p::letterToSound(lower))
                    return english_lexicon_reading_detail::inLexiconNotation(*sounded);
            const auto known = [&](std::string_view part) -> std::optional<std::string> {
                if (part.size() < 3) return std::nullopt;
                if (auto listed = englishLexiconPronunciation(english, part)) return listed;
                return englishCompoundPronunciation(english, part);
            };
            // Letters no English word begins with, before a word the lexicon holds (gmail, sbasic,
            // cgroup), and a daemon's d after one (systemd, sshd): the letters spelled, the word
            // said.
            const std::size_t vowel = std::min(lower.find_first_of("aeiouy"), lower.size());
            std::size_t cut = 0;
            while (cut < vowel && !EnglishPronounceableCapitals::beginsWords(std::string_view(capitalLetters).substr(cut, vowel - cut)))
                ++cut;
            if (cut > 0 && cut < vowel && !allCapitals)
                if (auto rest = known(std::string_view(lower).substr(cut)))
                    if (auto letters = spelled(std::string_view(lower).substr(0, cut))) return *letters + " " + *rest;
            if (lower.size() >= 4 && lower.back() == 'd' && !allCapitals)
                if (auto head = known(std::string_view(lower).substr(0, lower.size() - 1)))
                    if (auto letter = spelled("d")) return *head + " " + *letter;
            // Longer capitals that are no words (PCMCIA) are letters too, in English as shorter ones.
            if (allCapitals) {
                std::string letters;
                for (const char letter : written) {
                    const auto name = spelled(std::string_view(&letter, 1));
                    if (!name) return std::nullopt;
                    letters += (letters.empty() ? "" : " ") + *name;
                }
                return letters;
            }
            return std::nullopt;
        }
    }
    // Capitals English says as a word that the lexicon lacks (LILO, FLAC): by the letters' sounds,
    // as a word in small letters is, else by the English letters' names; never half by the
    // Chinese names beside English ones.
    if (!listed && capitals && EnglishPronounceableCapitals::saidAsWord(written)) {
        if (auto sounded = LuxTtsG2p::letterToSound(platform::unicode::asciiLowercased(written)))
            return english_lexicon_reading_detail::inLexiconNotation(*sounded);
        return spelled(written);
    }
    // Capitals English says as a word (POSIX) need the lexicon; others are spelled.
    if (!listed && !capitals) return std::nullopt;
    return phonemized(written);
}

}  // namespace kestrune::tts
