#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/french/french_phonology.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/music_accidentals.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

bool isAllLetters(const std::string& word) {
    const auto chars = phoneme_text::characters(word);
    return !chars.empty() && std::all_of(chars.begin(), chars.end(), [](const std::string& character) {
        return platform::unicode::isAlphabetic(phoneme_text::firstScalar(character));
    });
}

// The word with its French accents, diaereses and cedillas left off (é, è, ê, ë to e; ç to c).
std::string withoutAccents(std::string_view word) {
    static const std::u32string_view accented = U"àâäáéèêëíîïóôöúùûüÿýçÀÂÄÁÉÈÊËÍÎÏÓÔÖÚÙÛÜŸÝÇ";
    static const std::u32string_view plain = U"aaaaeeeeiiiooouuuuyycAAAAEEEEIIIOOOUUUUYYC";
    std::string out;
    for (char32_t scalar : phoneme_text::scalars(platform::unicode::normalize(word, platform::unicode::NormalizationForm::nfc))) {
        const std::size_t at = accented.find(scalar);
        platform::unicode::appendUtf8(out, at == std::u32string_view::npos ? scalar : plain[at]);
    }
    return out;
}

// Of two spellings with as many accents, the adjective or noun in -ént (différent, cohérent) over
// the verb form in -èrent written like it, whose -ent is silent; otherwise the first in byte order
// (près, not prés; cèdera, as it is said, not cédera).
bool preferredOnTie(std::string_view word, std::string_view other) {
    for (std::size_t at = 0, otherAt = 0; at < word.size() && otherAt < other.size();) {
        const char32_t mine = platform::unicode::decodeNext(word, at);
        const char32_t theirs = platform::unicode::decodeNext(other, otherAt);
        if (mine == theirs) continue;
        if ((mine == U'é' && theirs == U'è') || (mine == U'è' && theirs == U'é')) {
            const std::string rest = withoutAccents(word.substr(at));
            const bool lastSyllableIsEnt = rest.size() > 3 && rest.ends_with("ent") &&
                                           rest.find_first_of("aeiouy") == rest.size() - 3;
            if (lastSyllableIsEnt) return mine == U'é';
        }
        break;
    }
    return word < other;
}

std::size_t accentCount(std::string_view word) {
    const std::string plain = withoutAccents(word);
    std::size_t count = 0;
    const auto a = phoneme_text::scalars(word), b = phoneme_text::scalars(plain);
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) count += a[k] != b[k];
    return count;
}

// The capitalised parts of hyphenated names in the text (Saint-Denis, Marie-Rose, Aix-les-Bains,
// saint-Denis: a capitalised part after a hyphen, which no sentence start explains), in lower
// case as the words are looked up. A name is said as it is spelled: Denis is no "dénis", Rose no
// "rosé".
std::set<std::string> hyphenatedNameParts(std::string_view text) {
    std::set<std::string> out;
    std::vector<std::string> parts;
    std::string part;
    bool hyphenated = false, capitalAfterHyphen = false;
    const auto endPart = [&] {
        if (!part.empty() && platform::unicode::isUppercaseLetter(phoneme_text::firstScalar(part))) {
            parts.push_back(part);
            capitalAfterHyphen = capitalAfterHyphen || hyphenated;
        }
        part.clear();
    };
    const auto endWord = [&] {
        endPart();
        if (capitalAfterHyphen)
            for (const std::string& name : parts) out.insert(platform::unicode::lowercased(name));
        parts.clear();
        hyphenated = capitalAfterHyphen = false;
    };
    for (const std::string& character : phoneme_text::characters(text)) {
        const char32_t scalar = phoneme_text::firstScalar(character);
        if (platform::unicode::isAlphabetic(scalar)) {
            part += character;
        } else if (scalar == U'-') {
            endPart();
            hyphenated = true;
        } else if (scalar == U'\'' || scalar == U'’') {
            endPart();
        } else {
            endWord();
        }
    }
    endWord();
    return out;
}

}  // namespace

FrenchG2P::FrenchG2P(KokoroAneLexicon lexicon, Fallback fallback)
    : lexicon_(std::move(lexicon)), fallback_(std::move(fallback)) {}

const std::unordered_map<std::string, std::string>& FrenchG2P::accentedSpellings() const {
    std::call_once(accentedSpellingsBuilt_, [this] {
        // Of the entries one plain spelling stands for, the one with the fewest accents (mètres,
        // not métrés), then as preferredOnTie says, so that the choice never depends on the file.
        for (const auto& [word, phonemes] : lexicon_.lower) {
            std::string plain = withoutAccents(word);
            if (plain == word || lexicon_.lower.contains(plain)) continue;
            auto [at, added] = accentedSpellings_.try_emplace(std::move(plain), word);
            if (added) continue;
            const std::size_t count = accentCount(word), held = accentCount(at->second);
            if (count < held || (count == held && preferredOnTie(word, at->second))) at->second = word;
        }
    });
    return accentedSpellings_;
}

std::optional<FrenchPhonology::Pronunciation> FrenchG2P::lookup(const std::string& word,
                                                                 const std::set<std::string>& names) const {
    auto found = FrenchPhonology::lookup(word, lexicon_);
    if (found || names.contains(platform::unicode::lowercased(word))) return found;
    // Text written without accents (zero, deuxieme, metres, as number and unit readers write
    // French) is said as the word with them.
    const auto& spellings = accentedSpellings();
    const std::string lower = platform::unicode::lowercased(word);
    const auto accented = spellings.find(lower);
    if (accented != spellings.end()) return FrenchPhonology::lookup(accented->second, lexicon_);
    // The words Verbalith writes for a sign that the lexicon lacks (an address's @), which would
    // be said as nothing.
    if (lower == "arobase") return FrenchPhonology::Pronunciation::raw("aʁɔbaz");
    return found;
}

// A compound written without its accents (dix-huitieme, as Verbalith writes ordinals) is the
// lexicon's whole compound, not its parts: dix says its z before huitième only in the compound.
bool FrenchG2P::isLexiconEntry(const std::string& word) const {
    const std::string lower = platform::unicode::lowercased(word);
    return lexicon_.caseSensitive.contains(word) || lexicon_.lower.contains(lower) ||
           accentedSpellings().contains(lower);
}

std::string FrenchG2P::phonemize(std::string_view written, const std::stop_token& stop) {
    const std::string text = phoneme_text::sayingSigns(MusicAccidentals::say(written, MusicAccidentals::french), signWords);
    const auto isEntry = [this](const std::string& word) { return isLexiconEntry(word); };
    const std::set<std::string> names = hyphenatedNameParts(text);

    // First pass only collects the words that neither the overrides nor the lexicon know.
    std::vector<std::string> missing;
    FrenchPhonology::phonemize(text, isEntry, [&](const std::string& word) {
        auto found = lookup(word, names);
        if (!found) missing.push_back(word);
        return found;
    });

    std::unique_lock hold(lock_);
    for (const auto& word : missing) {
        if (fallbackCache_.contains(word) || !isAllLetters(word)) continue;
        hold.unlock();
        throwIfStopRequested(stop);
        std::optional<std::string> answer = fallback_(word);  // a throw leaves the cache as it is
        hold.lock();
        fallbackCache_[word] = answer.value_or("");
    }

    return FrenchPhonology::phonemize(text, isEntry, [&](const std::string& word) {
        auto found = lookup(word, names);
        if (found) return found;
        const auto cached = fallbackCache_.find(word);
        if (cached == fallbackCache_.end() || cached->second.empty()) return found;
        return std::optional(FrenchPhonology::Pronunciation::raw(cached->second));
    });
}

}  // namespace kestrune::tts
