#include "kestrune/tts/bench/phoneme_oracle_compare.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::phoneme_oracle {
namespace {

std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out.push_back(platform::unicode::decodeNext(text, at));
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t scalar : text) platform::unicode::appendUtf8(out, scalar);
    return out;
}

bool isVowel(char32_t c) {
    static const std::u32string vowels = U"aeiouyæɑɒɐɔəɚɛɜɝɞɪɨʉʊʌɤɯøœɶɘɵᵻᵊAIOWYɛ";
    return vowels.find(c) != std::u32string::npos;
}

bool isCombining(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// The Kokoro shorthand spelled as the diphthongs it stands for.
std::u32string expandShorthand(std::u32string_view text) {
    std::u32string out;
    for (const char32_t c : text) {
        switch (c) {
        case U'A': out += U"eɪ"; break;
        case U'I': out += U"aɪ"; break;
        case U'O': out += U"oʊ"; break;
        case U'W': out += U"aʊ"; break;
        case U'Y': out += U"ɔɪ"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string englishClass(std::u32string_view run) {
    static const std::map<std::u32string, std::string, std::less<>> diphthongs = {
        {U"eɪ", "eɪ"}, {U"aɪ", "aɪ"}, {U"ɑɪ", "aɪ"}, {U"oʊ", "oʊ"}, {U"əʊ", "oʊ"}, {U"aʊ", "aʊ"}, {U"ɔɪ", "ɔɪ"}};
    if (run.size() >= 2)
        if (const auto found = diphthongs.find(std::u32string(run.substr(0, 2))); found != diphthongs.end())
            return found->second;
    switch (run.front()) {
    case U'i': return "i";
    case U'ɪ': case U'ᵻ': case U'ɨ': case U'y': return "ɪ";
    case U'e': case U'ɛ': return "ɛ";
    case U'æ': case U'a': return "æ";
    // The vowels of lot, thought and north, which American English merges or tells apart by region.
    case U'ɑ': case U'ɒ': case U'ɔ': case U'o': return "ɑ";
    case U'ʌ': case U'ə': case U'ɐ': case U'ᵊ': case U'ɚ': return "ə";
    case U'ɜ': case U'ɝ': case U'ɞ': return "ɜ";
    case U'ʊ': return "ʊ";
    case U'u': case U'ʉ': case U'ɯ': return "u";
    default: return utf8(run.substr(0, 1));
    }
}

std::string spanishClass(std::u32string_view run) {
    switch (run.front()) {
    case U'a': case U'ɑ': case U'æ': return "a";
    case U'e': case U'ɛ': return "e";
    case U'i': case U'ɪ': case U'y': return "i";
    case U'o': case U'ɔ': return "o";
    case U'u': case U'ʊ': return "u";
    default: return utf8(run.substr(0, 1));
    }
}

std::string frenchClass(std::u32string_view run) {
    std::u32string vowel(run.substr(0, 1));
    if (run.size() > 1 && isCombining(run[1])) vowel.push_back(run[1]);
    if (vowel == U"ɑ") vowel = U"a";
    return utf8(vowel);
}

// The consonants of a reading, with the spellings of the same sound made one.
std::u32string consonants(std::string_view phonemes) {
    std::u32string text = scalars(phonemes), out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char32_t c = text[k];
        if (isVowel(c) || isCombining(c) || c == U'ˈ' || c == U'ˌ' || c == U'ː' || c == U'ˑ' || c == U'ʔ' ||
            c == 0x200D || c == U'-' || c == U'\'' || c == U' ')
            continue;
        if ((c == U'd' || c == U't') && k + 1 < text.size() && (text[k + 1] == U'ʒ' || text[k + 1] == U'ʃ')) {
            c = text[k + 1] == U'ʒ' ? U'ʤ' : U'ʧ';
            ++k;
        }
        switch (c) {
        case U'ɾ': case U'd': c = U't'; break;
        case U'r': case U'ʁ': case U'ɻ': c = U'ɹ'; break;
        case U'g': c = U'ɡ'; break;
        case U'ɫ': c = U'l'; break;
        case U'β': c = U'b'; break;
        case U'ð': c = U'ð'; break;
        case U'ɣ': c = U'ɡ'; break;
        default: break;
        }
        out.push_back(c);
    }
    return out;
}

double editDistance(std::u32string_view a, std::u32string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return double(row[b.size()]);
}

double linkCost(const std::string& ours, const std::string& theirs) {
    const std::u32string a = consonants(ours), b = consonants(theirs);
    if (a.empty() && b.empty()) return 0.0;
    return editDistance(a, b) / double(std::max(a.size(), b.size()));
}

std::string joined(const std::vector<std::string>& words, std::size_t first, std::size_t count) {
    std::string out;
    for (std::size_t k = first; k < first + count; ++k) out += words[k];
    return out;
}

}  // namespace

std::vector<Nucleus> nuclei(std::string_view phonemes, std::string_view language) {
    const std::u32string text = expandShorthand(scalars(phonemes));
    std::vector<Nucleus> out;
    Stress pending = Stress::none;
    for (std::size_t k = 0; k < text.size();) {
        const char32_t c = text[k];
        if (c == U'ˈ' || c == U'ˌ') {
            pending = c == U'ˈ' ? Stress::primary : Stress::secondary;
            ++k;
            continue;
        }
        if (!isVowel(c)) {
            ++k;
            continue;
        }
        std::u32string run;
        std::size_t stressedAt = 0;  // where in the run a mark inside it put the stress
        bool longFirst = false;      // a length mark after the run's first vowel (iːə, uːɚ)
        while (k < text.size()) {
            const char32_t d = text[k];
            // Spanish and French write a glide as a vowel or as j, w: a mark between two vowels
            // stresses the second of one nucleus.
            const bool innerMark = language != "en" && (d == U'ˈ' || d == U'ˌ') && !run.empty() && k + 1 < text.size() &&
                                   isVowel(text[k + 1]);
            if (innerMark) {
                pending = d == U'ˈ' ? Stress::primary : Stress::secondary;
                stressedAt = run.size();
            } else if (isVowel(d) || isCombining(d)) {
                run.push_back(d);
            } else if (d == U'ː') {
                longFirst = longFirst || run.size() == 1;
            } else if (d != 0x361) {
                break;
            }
            ++k;
        }
        run = run.substr(stressedAt);
        std::string vowel =
            language == "es" ? spanishClass(run) : language == "fr" ? frenchClass(run) : englishClass(run);
        // Before r American accents merge near and kit, Mary and marry, hurry and furry, cure and
        // north, and the notations write them either way. A long vowel before another (newer,
        // lower, layer, real: two syllables that the run holds as one) is no such vowel. eSpeak
        // NG writes the vowel of near as iə, of real as iːə, and the British voice idea and near
        // alike, so only iːə before a consonant (real, ideal) is taken for two syllables.
        const bool diphthong = (vowel == "eɪ" || vowel == "aɪ" || vowel == "oʊ" || vowel == "aʊ" || vowel == "ɔɪ") &&
                               run.size() > 2;
        const bool beforeConsonant = k < text.size() && text[k] != U'ɹ' && text[k] != U'r' && text[k] != U' ';
        const bool hiatus = diphthong || (run.size() > 1 && (run.front() == U'u' ||
                                                             (run.front() == U'i' && longFirst && beforeConsonant)));
        if (language == "en" && !hiatus &&
            ((k < text.size() && (text[k] == U'ɹ' || text[k] == U'r')) || (run.size() > 1 && run.back() == U'ə'))) {
            if (vowel == "i") vowel = "ɪ";
            else if (vowel == "æ" || vowel == "eɪ") vowel = "ɛ";
            else if (vowel == "ə") vowel = "ɜ";
            else if (vowel == "ʊ" || vowel == "u" || vowel == "oʊ") vowel = "ɑ";
        }
        out.push_back({vowel, pending});
        pending = Stress::none;
    }
    return out;
}

std::optional<bool> disagree(const std::vector<Nucleus>& ours, const std::vector<Nucleus>& theirs) {
    // eSpeak NG marks the stress of a word that the sentence does not stress as secondary.
    const auto strongest = [](const std::vector<Nucleus>& word) {
        std::vector<std::size_t> at;
        for (const Stress stress : {Stress::primary, Stress::secondary}) {
            for (std::size_t k = 0; k < word.size(); ++k)
                if (word[k].stress == stress) at.push_back(k);
            if (!at.empty()) break;
        }
        return at;
    };
    const std::vector<std::size_t> ourPrimaries = strongest(ours), theirPrimaries = strongest(theirs);
    if (ourPrimaries.empty() || theirPrimaries.empty()) return std::nullopt;
    for (const std::size_t p : ourPrimaries)
        for (const std::size_t q : theirPrimaries)
            if (p == q && ours[p].vowel == theirs[q].vowel) return false;
    return true;
}

Unstressed compareUnstressed(const std::vector<Nucleus>& ours, const std::vector<Nucleus>& theirs) {
    const auto stressed = [](const std::vector<Nucleus>& word) {
        return std::any_of(word.begin(), word.end(), [](const Nucleus& n) { return n.stress != Stress::none; });
    };
    const bool byUs = stressed(ours), byThem = stressed(theirs);
    if (byUs && !byThem) return Unstressed::stressedByUs;
    if (byThem && !byUs) return Unstressed::stressedByThem;
    if (ours.size() != theirs.size()) return Unstressed::same;
    const auto reduced = [](const std::string& vowel) { return vowel == "ə" || vowel == "ɪ"; };
    for (std::size_t k = 0; k < ours.size(); ++k)
        if (ours[k].vowel != theirs[k].vowel && !reduced(ours[k].vowel) && !reduced(theirs[k].vowel))
            return Unstressed::vowelsDiffer;
    return Unstressed::same;
}

std::vector<Link> align(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
    constexpr double skip = 1.0, mergePenalty = 0.15, leadingVowels = 0.01;
    const std::size_t n = ours.size(), m = theirs.size();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> cost(n + 1, std::vector<double>(m + 1, infinity));
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> step(n + 1, std::vector<std::pair<std::size_t, std::size_t>>(m + 1));
    cost[0][0] = 0.0;
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (cost[i][j] == infinity) continue;
            const auto relax = [&](std::size_t a, std::size_t b, double add) {
                if (i + a > n || j + b > m) return;
                if (cost[i][j] + add < cost[i + a][j + b]) {
                    cost[i + a][j + b] = cost[i][j] + add;
                    step[i + a][j + b] = {a, b};
                }
            };
            relax(1, 0, skip);
            relax(0, 1, skip);
            for (std::size_t k = 1; k <= 3; ++k) {
                if (i + k <= n && j + 1 <= m)
                    relax(k, 1, linkCost(joined(ours, i, k), theirs[j]) + mergePenalty * double(k - 1));
                // A group of vowels alone (the O of a spelled PO) goes with the word before it
                // rather than the one after, where either fits as well.
                if (k > 1 && i + 1 <= n && j + k <= m)
                    relax(1, k, linkCost(ours[i], joined(theirs, j, k)) + mergePenalty * double(k - 1) +
                                    (consonants(theirs[j]).empty() ? leadingVowels : 0.0));
            }
        }
    }
    std::vector<Link> links;
    for (std::size_t i = n, j = m; i > 0 || j > 0;) {
        const auto [a, b] = step[i][j];
        links.push_back({i - a, a, j - b, b});
        i -= a;
        j -= b;
    }
    std::reverse(links.begin(), links.end());
    return links;
}

}  // namespace kestrune::tts::phoneme_oracle
