#include <algorithm>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"

#include <map>
#include <set>

#include "kestrune/tts/lux_tts/g2p/lux_tts_text_classes.hpp"
#include "kestrune/tts/shared/english_again_prefix.hpp"
#include "kestrune/tts/shared/english_heteronyms.hpp"
#include "kestrune/tts/shared/english_initialisms.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "kestrune/tts/shared/english_system_words.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

using namespace lux_tts_text;

std::string_view lastCharacter(std::string_view text) {
    const auto characters = platform::unicode::graphemes(text);
    return characters.empty() ? std::string_view() : characters.back();
}

// The reduced form keeps the linking r or the flap that the full form takes before a vowel,
// provided it ends in the same sound.
std::string reducedForm(const LuxTtsG2p::Row& row, bool nextVowel) {
    const std::string& u = *row.unstr;
    if (!row.vowel || !nextVowel || row.mid.empty()) return u;
    const std::string_view c = lastCharacter(row.mid);
    if (*row.vowel == row.mid + "ɹ") return u.ends_with(c) ? u + "ɹ" : u;
    if (*row.vowel == row.mid.substr(0, row.mid.size() - c.size()) + "ɾ" && u.ends_with(c))
        return u.substr(0, u.size() - lastCharacter(u).size()) + "ɾ";
    return u;
}

}  // namespace

std::string LuxTtsG2p::selectWord(std::string_view word, const std::optional<std::string>& flag, bool atEnd,
                                  bool atStart, std::optional<char32_t> nextFirstPhone, bool nextIsBreak,
                                  bool stressedAfter, const std::stop_token& stop) const {
    // Spelled wherever it stands, before the lexicon's word: lower-case os is the system, not the
    // bone. All such words are short and few begin as they do: the length and the first letter
    // spare the rest a lookup.
    static const std::string overrideFirsts = [] {
        std::string firsts;
        for (const auto& w : EnglishInitialisms::letterNameOverrides())
            if (firsts.find(w.front()) == std::string::npos) firsts += w.front();
        return firsts;
    }();
    if (!word.empty() && word.size() <= 3 && overrideFirsts.find(word.front()) != std::string::npos &&
        EnglishInitialisms::letterNameOverrides().contains(word))
        return spellLetters(word);
    const auto characters = platform::unicode::graphemes(word);
    const bool allLetters = std::all_of(characters.begin(), characters.end(),
                                        [](std::string_view c) { return isLetter(firstScalar(c)); });
    const std::string lower = platform::unicode::lowercased(word);
    if (characters.size() >= 2 && isAllUppercase(word) && allLetters && !inAllcapsWords(lower)) {
        // Six capitals or more are a word written in capitals (FORTRAN, README), not letters; so
        // are fewer whose letters make a word (COBOL, FEMA), but not HTML or HTTP, and four or
        // five that the lexicon holds as a word, shouted (the NEWS, an ARCH), as the other front
        // ends read them.
        const auto row = lookup(lower);
        if (!row && EnglishSystemWords::spoken(word)) return oovPron(word, stop);  // EINVAL
        const bool shoutedWord = characters.size() >= 4 && row;
        if (characters.size() < 6 && !shoutedWord && !EnglishPronounceableCapitals::saidAsWord(word)) return spellLetters(word);
        return row ? row->mid : oovPron(lower, stop);
    }
    if (flag) {
        const bool again = homographAfterAgain(lower);
        const auto readings = tables_->homographs.find(again ? lower.substr(2) : lower);
        if (readings != tables_->homographs.end())
            if (auto reading = readings->second.find(*flag); reading != readings->second.end())
                return again ? "ɹˌiː" + reading->second : reading->second;
    }
    const auto row = lookup(word);
    if (!row) return oovPron(word, stop);
    if (atEnd) return row->final.value_or(row->mid);
    const bool nextVowel = nextFirstPhone && isVowelScalar(*nextFirstPhone);
    if (row->unstr && !stressedAfter && !nextIsBreak) return reducedForm(*row, nextVowel);
    if (nextIsBreak) return row->pause.value_or(row->mid);
    if (nextFirstPhone == U'ɹ' && row->rvar) return *row->rvar;
    if (nextVowel && row->vowel) return *row->vowel;
    if (atStart && row->start) return *row->start;
    return row->mid;
}

std::string_view LuxTtsG2p::homographFlag(std::string_view part) {
    static const std::map<std::string_view, std::string_view, std::less<>> flags = {
        {"n", "noun"}, {"v", "verb"}, {"v_p", "past"}, {"j", "adj"}};
    return flags.at(part);
}

std::string LuxTtsG2p::selectHyph(const std::vector<std::string>& parts, const std::optional<std::string>& flag,
                                  bool atEnd, bool atStart, std::optional<char32_t> nextFirstPhone, bool nextIsBreak,
                                  bool stressedAfter) const {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "-") + part;
    if (lookup(joined)) return selectWord(joined, flag, atEnd, atStart, nextFirstPhone, nextIsBreak, stressedAfter);
    // A part read either way is read as the parts beside it ask (lead-free: the metal;
    // live-action, lead-in), as a word is by the words beside it; a particle after it makes a
    // noun (a close-up), no verb before its object.
    const auto heteronym = [&](std::size_t k) -> std::optional<std::string> {
        const std::string word = platform::unicode::lowercased(parts[k]);
        const auto readings = tables_->homographs.find(word);
        if (readings == tables_->homographs.end()) return std::nullopt;
        static const std::set<std::string_view, std::less<>> particles = {"up", "down", "out", "off", "in", "on"};
        const std::string_view next = k + 1 < parts.size() ? std::string_view(parts[k + 1]) : std::string_view();
        // But for close (a close-up), the particle makes the phrasal verb's noun (a wind-up, a
        // read-out, a live-in nanny).
        auto chosen = particles.contains(next) && word != "close"
                          ? std::vector<std::string_view>{"v"}
                          : EnglishHeteronyms::parts(word, k > 0 ? parts[k - 1] : std::string_view(),
                                                     particles.contains(next) ? std::string_view() : next, {}, {});
        // Else the word's own likelier reading before its particle (lead-in), the compound's (lead-lined).
        if (chosen.empty())
            if (const auto likelier = particles.contains(next) ? EnglishHeteronyms::defaultPart(word)
                                                                : EnglishHeteronyms::defaultPartInCompound(word))
                chosen.push_back(*likelier);
        for (const std::string_view part : chosen)
            if (const auto reading = readings->second.find(std::string(homographFlag(part))); reading != readings->second.end())
                return reading->second;
        return std::nullopt;
    };
    std::string out;
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        if (k == 0 && isEnglishAgainPrefix(parts[k])) {
            out += "ɹˌiː";
            continue;
        }
        if (EnglishInitialisms::spelledInCompound(joined, parts[k])) {
            out += spellLetters(parts[k]);
            continue;
        }
        if (const auto reading = heteronym(k)) {
            out += *reading;
            continue;
        }
        const auto row = lookup(parts[k]);
        out += row ? row->mid : oovPron(parts[k]);
    }
    if (EnglishInitialisms::spelledInCompound(joined, parts.back())) return out + spellLetters(parts.back());
    if (const auto reading = heteronym(parts.size() - 1)) return out + *reading;
    return out + selectWord(parts.back(), std::nullopt, atEnd, false, nextFirstPhone, nextIsBreak, stressedAfter);
}

std::string LuxTtsG2p::selectPhrase(const PhraseEntry& entry, const std::vector<std::string>& words, bool atEnd,
                                    bool atStart, std::optional<char32_t> nextFirstPhone, bool nextIsBreak) const {
    const bool capFirst = !words.empty() && !words[0].empty() && isUppercase(firstScalar(words[0]));
    if (atStart) {
        if (capFirst && entry.startcap) return *entry.startcap;
        if (entry.start) return *entry.start;
    }
    if (atEnd && entry.final) return *entry.final;
    if (!atEnd && nextFirstPhone && !nextIsBreak) {
        if (*nextFirstPhone == U'ɹ' && entry.rvar) return *entry.rvar;
        if (isVowelScalar(*nextFirstPhone) && entry.vowel) return *entry.vowel;
    }
    if (!atEnd) {
        if (capFirst && entry.midcap) return *entry.midcap;
        if (entry.mid) return *entry.mid;
    }
    std::string out;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) out += ' ';
        const auto row = lookup(words[k]);
        if (!row) out += oovPron(words[k]);
        else if (atEnd && k + 1 == words.size()) out += row->final.value_or(row->mid);
        else out += row->mid;
    }
    return out;
}

}  // namespace kestrune::tts
