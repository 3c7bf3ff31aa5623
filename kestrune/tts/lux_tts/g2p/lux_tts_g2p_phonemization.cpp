#include <algorithm>
#include <optional>

#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"
#include "kestrune/tts/shared/english_heteronyms.hpp"
#include "kestrune/tts/shared/english_initialisms.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_text_classes.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

using namespace lux_tts_text;

constexpr const char* dotLiteral = "dˈɑːt";
constexpr const char* bangLiteral = "ˈɛkskləmˌeɪʃən";

struct Element {
    std::optional<LuxTtsG2p::Item> item;
    std::string punct;
    int64_t start = 0;
    int64_t end = 0;
};

// The platform's letters set takes combining marks in as well.
bool isLetterOrMark(char32_t c) {
    using platform::unicode::GeneralCategory;
    const auto category = platform::unicode::generalCategory(c);
    return isLetter(c) || category == GeneralCategory::Mn || category == GeneralCategory::Mc ||
           category == GeneralCategory::Me;
}

std::vector<Element> elements(const std::vector<LuxTtsG2p::RawToken>& tokens) {
    auto startsWithLetter = [](const LuxTtsG2p::RawToken& token) { return isLetterOrMark(firstScalar(token.text)); };
    std::vector<Element> out;
    for (std::size_t i = 0; i < tokens.size();) {
        const auto& token = tokens[i];
        if (startsWithLetter(token) && i + 2 < tokens.size() && tokens[i + 1].text == "-" &&
            tokens[i + 1].start == token.end && tokens[i + 2].start == tokens[i + 1].end &&
            startsWithLetter(tokens[i + 2])) {
            std::vector<std::string> parts{token.text};
            int64_t lastEnd = token.end;
            std::size_t j = i + 1;
            while (j + 1 < tokens.size() && tokens[j].text == "-" && tokens[j].start == lastEnd &&
                   startsWithLetter(tokens[j + 1]) && tokens[j + 1].start == tokens[j].end) {
                parts.push_back(tokens[j + 1].text);
                lastEnd = tokens[j + 1].end;
                j += 2;
            }
            out.push_back({LuxTtsG2p::Item{LuxTtsG2p::Item::Kind::hyph, std::move(parts)}, {}, token.start, lastEnd});
            i = j;
            continue;
        }
        const char32_t first = firstScalar(token.text);
        if (isLetterOrMark(first) || isDecimalDigit(first))
            out.push_back({LuxTtsG2p::Item{LuxTtsG2p::Item::Kind::word, {token.text}}, {}, token.start, token.end});
        else
            out.push_back({std::nullopt, token.text, token.start, token.end});
        ++i;
    }
    return out;
}

bool isClausePunct(std::string_view p) {
    return p == "," || p == "." || p == "!" || p == "?" || p == ";" || p == ":" || p == "…";
}

bool isSingleLetter(const Element& element) {
    return element.item && element.item->kind == LuxTtsG2p::Item::Kind::word && element.item->texts.size() == 1 &&
           element.item->texts[0].size() == 1 && isLetter(static_cast<unsigned char>(element.item->texts[0][0]));
}

bool isPeriodAfter(const std::vector<Element>& parts, std::size_t k) {
    return k < parts.size() && parts[k].punct == "." && parts[k].start == parts[k - 1].end;
}

// An initialism: single letters, each but perhaps the last followed by its period (U.S., e.g.,
// U.S.A). Its letters and the element after the last one taken; none for fewer than two letters.
std::optional<std::pair<std::string, std::size_t>> initialism(const std::vector<Element>& parts, std::size_t k) {
    std::string letters;
    std::size_t j = k;
    while (j < parts.size() && isSingleLetter(parts[j]) && (j == k || parts[j].start == parts[j - 1].end)) {
        letters += parts[j].item->texts[0];
        if (!isPeriodAfter(parts, j + 1)) {
            ++j;
            break;
        }
        j += 2;
    }
    if (letters.size() < 2 || !isPeriodAfter(parts, k + 1)) return std::nullopt;
    return std::make_pair(letters, j);
}

bool isQuoteOrBracket(std::string_view p) {
    return p == "\"" || p == "'" || p == "(" || p == ")" || p == "[" || p == "]" || p == "«" || p == "»";
}

bool isCapitalWord(const Element& element, std::size_t shortest = 2) {
    if (!element.item || element.item->kind != LuxTtsG2p::Item::Kind::word) return false;
    const std::string& text = element.item->texts.front();
    return text.size() >= shortest && isAllUppercase(text) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Capitals in a run of at least three words (I and A count), or two of four letters or more, are
// shouted words (ALL USERS PLEASE NOTE, I AM HERE, NEWS FLASH), not initialisms: the lexicon's
// words among them are read as words, but for the initialisms always spelled (SHOW YOUR ID NOW).
void lowercaseShoutedWords(const LuxTtsG2p& g2p, std::vector<Element>& parts) {
    std::vector<std::size_t> run;
    const auto close = [&] {
        const bool longPair = run.size() == 2 && parts[run[0]].item->texts[0].size() >= 4 &&
                              parts[run[1]].item->texts[0].size() >= 4;
        if (run.size() >= 3 || longPair) {
            for (const std::size_t k : run) {
                std::string& word = parts[k].item->texts[0];
                // The initialisms spelled wherever they stand (ID, OS) among shouted words too.
                if (word.size() < 2 || EnglishInitialisms::letterNameOverrides().contains(word)) continue;
                const std::string lower = platform::unicode::lowercased(word);
                if (g2p.lookup(lower) && !g2p.inAllcapsWords(lower)) word = lower;
            }
        }
        run.clear();
    };
    // The normalizer writes the article "a" in lower case between shouted words (HAD a DREAM).
    const auto article = [&](std::size_t k) {
        return !run.empty() && parts[k].item && parts[k].item->kind == LuxTtsG2p::Item::Kind::word &&
               parts[k].item->texts[0] == "a";
    };
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (isCapitalWord(parts[k], 1) || article(k)) run.push_back(k);
        else if (parts[k].item) close();
    }
    close();
    // Short capitals beside a long shouted word are shouted too, and short words written in
    // capitals for stress are words (SEE Uncle Tom), as the other front ends read them.
    std::vector<std::string> words;
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!parts[k].item || parts[k].item->kind != LuxTtsG2p::Item::Kind::word) continue;
        words.push_back(parts[k].item->texts[0]);
        at.push_back(k);
    }
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::string& word = parts[at[w]].item->texts[0];
        if (word.size() < 2 || word.size() > 3 || !isCapitalWord(parts[at[w]], 2) ||
            EnglishInitialisms::letterNameOverrides().contains(word))
            continue;
        const bool shouted = EnglishInitialisms::shoutedBeside(words, w);
        if (!shouted && !EnglishInitialisms::shoutedShortWords().contains(word)) continue;
        const std::string lower = platform::unicode::lowercased(word);
        if (g2p.lookup(lower) && !g2p.inAllcapsWords(lower)) word = lower;
    }
}

// A capital A is the letter: the normalizer wrote the article in lower case (EnglishCapitalArticle).
bool isLetterA(const std::vector<Element>& parts, std::size_t k) {
    return parts[k].item && parts[k].item->kind == LuxTtsG2p::Item::Kind::word && parts[k].item->texts[0] == "A";
}

// A word the lexicon writes with a leading apostrophe ('em, 'tis, 'n') takes the apostrophe
// before it back, where no word runs into that apostrophe.
void joinLeadingApostrophes(const LuxTtsG2p& g2p, std::vector<Element>& parts) {
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        Element& next = parts[k + 1];
        if (parts[k].punct != "'" || !next.item || next.item->kind != LuxTtsG2p::Item::Kind::word ||
            next.start != parts[k].end || (k > 0 && parts[k - 1].end == parts[k].start))
            continue;
        const std::string joined = "'" + next.item->texts[0];
        if (!g2p.lookup(joined)) continue;
        next.item->texts[0] = joined;
        next.start = parts[k].start;
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

// A Latin letter with an accent or a stroke as the plain letters it is said as (é e, ü u, ø o,
// æ ae, ß ss, ł l, ð d, þ th); none for any other character.
std::optional<std::string> plainLatinLetter(char32_t c) {
    if (c < 0xC0 || c > 0x24F || !isLetter(c)) return std::nullopt;
    switch (c) {
    case U'ø': return "o";
    case U'Ø': return "O";
    case U'æ': return "ae";
    case U'Æ': return "Ae";
    case U'œ': return "oe";
    case U'Œ': return "Oe";
    case U'ß': return "ss";
    case U'ł': return "l";
    case U'Ł': return "L";
    case U'đ': case U'ð': return "d";
    case U'Đ': case U'Ð': return "D";
    case U'þ': return "th";
    case U'Þ': return "Th";
    default: break;
    }
    std::string letter;
    platform::unicode::appendUtf8(letter, c);
    const std::string folded = platform::unicode::foldDiacritics(letter);
    if (folded.size() != 1) return std::nullopt;
    return folded;
}

// Words with accented Latin letters that the lexicon lacks, said with their plain letters (café,
// José, Zürich, Søren): the words are cut at letters outside ASCII, and the lexicon and the
// letter-to-sound rules know no others.
std::string withPlainLatinLetters(const LuxTtsG2p& g2p, std::string_view text) {
    // The letters U+00C0 to U+024F open with the bytes C3 to C9 in UTF-8: text without them has
    // none of these letters.
    const bool latin = std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0xC3 && static_cast<unsigned char>(c) <= 0xC9;
    });
    if (!latin) return std::string(text);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // One word: letters and the apostrophes inside it.
        std::size_t end = at;
        bool accented = false;
        std::string plain;
        while (end < text.size()) {
            std::size_t next = end;
            const char32_t c = platform::unicode::decodeNext(text, next);
            if (!isLetter(c) && c != U'\'') break;
            if (const auto letter = plainLatinLetter(c)) {
                accented = true;
                plain += *letter;
            } else {
                plain.append(text.substr(end, next - end));
            }
            end = next;
        }
        if (end == at) {
            std::size_t next = at;
            platform::unicode::decodeNext(text, next);
            out.append(text.substr(at, next - at));
            at = next;
            continue;
        }
        const std::string_view word = text.substr(at, end - at);
        out += accented && !g2p.lookup(word) ? plain : std::string(word);
        at = end;
    }
    return out;
}

}  // namespace

std::string LuxTtsG2p::phonemize(std::string_view text, const std::stop_token& stop) const {
    return phonemizeNormalized(LuxTtsEnglishNormalizer::normalize(text, stop), stop);
}

std::string LuxTtsG2p::phonemizeNormalized(std::string_view text, const std::stop_token& stop) const {
    // Each pass reads the whole text: the stop is looked at between them, then word by word.
    const std::string plain = withPlainLatinLetters(*this, text);
    throwIfStopRequested(stop);
    const std::vector<RawToken> tokens = rawTokens(plain);
    throwIfStopRequested(stop);
    auto parts = elements(tokens);
    throwIfStopRequested(stop);
    lowercaseShoutedWords(*this, parts);
    throwIfStopRequested(stop);
    joinLeadingApostrophes(*this, parts);
    std::string pieces;
    std::vector<Item> items;
    std::vector<bool> breakBefore;
    bool pendingBreak = false;
    auto flush = [&] {
        if (!items.empty()) {
            std::string clause;
            for (const std::string& unit : phonemizeClause(items, true, breakBefore, stop)) {
                if (unit.empty()) continue;
                if (!clause.empty()) clause += ' ';
                clause += unit;
            }
            // A clause never runs into the one before: not after a sentence's mark, nor after an
            // ellipsis or a "?" between two words, which write nothing themselves.
            if (!clause.empty() && !pieces.empty() && pieces.back() != ' ') pieces += ' ';
            pieces += clause;
        }
        items.clear();
        breakBefore.clear();
    };
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k % 64 == 0) throwIfStopRequested(stop);  // often enough, and off the hot path
        const Element& element = parts[k];
        if (const auto letters = initialism(parts, k)) {
            // Read as its letters; its last period ends the sentence only when no word in lower
            // case or number follows (the U.S. team, but ... in the U.S. Then).
            items.push_back(Item{Item::Kind::literal, {spellLetters(letters->first)}});
            breakBefore.push_back(pendingBreak);
            pendingBreak = false;
            k = letters->second - 1;
            const bool periodLast = parts[k].punct == ".";
            const bool continues = k + 1 < parts.size() && parts[k + 1].item &&
                                   !isUppercase(firstScalar(parts[k + 1].item->texts.front()));
            // Punctuation right after the period ("U.S.,") is read instead of it: handed back,
            // the period would sit between two marks and be read as "dot".
            const bool markFollows = k + 1 < parts.size() && !parts[k + 1].item && parts[k + 1].start == parts[k].end;
            if (periodLast && !continues && !markFollows) --k;  // the period is read as the sentence's own
            continue;
        }
        if (element.item) {
            items.push_back(isLetterA(parts, k) ? Item{Item::Kind::literal, {spellLetters("A")}} : *element.item);
            breakBefore.push_back(pendingBreak);
            pendingBreak = false;
            continue;
        }
        std::string p = element.punct;
        if (p == "—" || p == "–") p = ";";
        if (isClausePunct(p)) {
            const bool attached = k > 0 && parts[k - 1].end == element.start && k + 1 < parts.size() &&
                                  element.end == parts[k + 1].start;
            // Said between two words ("example.com"), not before a closing quote or bracket ("Dad." We).
            const bool betweenWords = attached && parts[k - 1].item && parts[k + 1].item;
            if (betweenWords && (p == "." || p == "!")) {
                items.push_back(Item{Item::Kind::literal, {p == "." ? dotLiteral : bangLiteral}});
                breakBefore.push_back(false);
                continue;
            }
            if (attached && p == ",") continue;
            flush();
            pendingBreak = false;
            if (attached && p == "?") continue;
            if (p == "…") continue;
            pieces += p;
            if (p == "," || p == ";" || p == ":") pieces += ' ';
            continue;
        }
        if (isQuoteOrBracket(p) && !items.empty()) pendingBreak = true;
    }
    flush();
    throwIfStopRequested(stop);
    for (auto at = pieces.find("  "); at != std::string::npos; at = pieces.find("  ")) pieces.erase(at, 1);
    return std::string(platform::unicode::trimmingSpacesAndTabs(pieces));
}

std::optional<std::string> LuxTtsG2p::Counters::homographKey(std::string_view token) const {
    if (verbLeft > 0) return "verb";
    if (verbsLeft > 0 && endsWith(platform::unicode::lowercased(token), "s")) return "verb";
    if (pastLeft > 0) return "past";
    if (nounLeft > 0) return "noun";
    return std::nullopt;
}

void LuxTtsG2p::updateCounters(Counters& counters, std::string_view word) const {
    const std::string b = withPlainApostrophes(platform::unicode::lowercased(word));
    if (b == "i" && word != "I") return;
    static const std::map<std::string, std::string, std::less<>> contractionBase = {
        {"won't", "will"}, {"can't", "can"}, {"shan't", "shall"}};
    std::string base = b;
    if (auto found = contractionBase.find(b); found != contractionBase.end()) base = found->second;
    else if (endsWith(b, "n't")) base = b.substr(0, b.size() - 3);
    else if (endsWith(b, "'ll")) base = "will";
    else if (endsWith(b, "'ve")) base = "have";
    else if (endsWith(b, "'s")) base = "is";
    const Tables& t = *tables_;
    if (t.pastf.contains(base)) {
        counters.verbLeft = counters.nounLeft = 0;
        counters.pastLeft = 3;
    } else if (t.verbf.contains(base)) {
        counters.verbLeft = 2;
        counters.verbsLeft = counters.nounLeft = 0;
    } else if (t.verbsf.contains(base)) {
        counters.verbsLeft = 2;
        counters.verbLeft = counters.nounLeft = counters.pastLeft = 0;
    } else if (t.nounf.contains(base)) {
        counters.nounLeft = 2;
        counters.verbLeft = counters.verbsLeft = counters.pastLeft = 0;
    }
    if (!t.verbextend.contains(base))
        for (int64_t* counter : {&counters.verbLeft, &counters.verbsLeft, &counters.nounLeft, &counters.pastLeft})
            if (*counter > 0) --*counter;
}

// Whether `lowerWord` is re- (again) before a vowel and a word of five letters or more the
// homograph table reads either way, where it has no row of its own there (reexport, reinsert;
// really is no re-ally).
bool LuxTtsG2p::homographAfterAgain(std::string_view lowerWord) const {
    return lowerWord.size() >= 7 && lowerWord.starts_with("re") &&
           std::string_view("aeiou").find(lowerWord[2]) != std::string_view::npos &&
           !tables_->homographs.contains(std::string(lowerWord)) &&
           tables_->homographs.contains(std::string(lowerWord.substr(2)));
}

std::optional<std::string> LuxTtsG2p::heteronymFlag(const std::vector<Item>& items, const std::vector<bool>& breakBefore,
                                                    std::size_t k) const {
    const std::string text = platform::unicode::lowercased(items[k].texts[0]);
    // re- (again) before a vowel and a word read either way is read as that word (Reexport the
    // file, the reexports): the table holds the word alone.
    const auto again = homographAfterAgain(text);
    const std::string word = again ? text.substr(2) : text;
    const auto readings = tables_->homographs.find(word);
    if (readings == tables_->homographs.end()) return std::nullopt;
    const auto neighbour = [&](std::size_t at) {
        const bool isWord = at < items.size() && items[at].kind == Item::Kind::word;
        return isWord ? withPlainApostrophes(items[at].texts[0]) : std::string();
    };
    std::string before = k > 0 && !breakBefore[k] ? neighbour(k - 1) : std::string();
    // A compound after it is a word there too (Use lead-free solder).
    const bool compoundAfter = k + 1 < items.size() && !breakBefore[k + 1] && items[k + 1].kind == Item::Kind::hyph;
    std::string after = k + 1 < items.size() && !breakBefore[k + 1] ? neighbour(k + 1) : std::string();
    if (compoundAfter)
        for (const std::string& part : items[k + 1].texts) after += (after.empty() ? "" : "-") + part;
    std::string twoBefore = k > 1 && !before.empty() && !breakBefore[k - 1] ? neighbour(k - 2) : std::string();
    if (EnglishHeteronyms::isNationality(items[k].texts[0], before))
        return readings->second.contains("adj") ? std::optional<std::string>("adj") : std::nullopt;
    if (EnglishHeteronyms::startsRunInLabel(items[k].texts[0], before, after)) before.clear(), twoBefore.clear();
    std::vector<std::string> rest;
    for (std::size_t at = k + 1, later = EnglishHeteronyms::laterWordsFor(word);
         at <= k + later && at < items.size() && !breakBefore[at] && items[at].kind == Item::Kind::word; ++at)
        rest.push_back(platform::unicode::lowercased(withPlainApostrophes(items[at].texts[0])));
    std::vector<std::string> earlier;
    if (word == "read")
        for (std::size_t at = k; at > 0 && earlier.size() < EnglishHeteronyms::laterWords && !breakBefore[at] &&
                                 items[at - 1].kind == Item::Kind::word;
             --at)
            earlier.insert(earlier.begin(), platform::unicode::lowercased(withPlainApostrophes(items[at - 1].texts[0])));
    for (const std::string_view part : EnglishHeteronyms::parts(word, before, after, rest, twoBefore, earlier))
        if (const std::string flag(homographFlag(part)); readings->second.contains(flag)) return flag;
    return std::nullopt;
}

std::vector<std::string> LuxTtsG2p::phonemizeClause(const std::vector<Item>& items, bool clauseInitial,
                                                    const std::vector<bool>& breakBefore,
                                                    const std::stop_token& stop) const {
    struct Unit {
        std::optional<PhraseEntry> phrase;  // a phrase unit covers `length` word items
        std::size_t start = 0;
        std::size_t length = 1;
    };
    const std::size_t n = items.size();
    std::vector<Unit> units;
    for (std::size_t i = 0, looked = 0; i < n; ++looked) {
        if (looked % 64 == 0) throwIfStopRequested(stop);
        std::optional<Unit> matched;
        const std::size_t longest = std::min<std::size_t>(n - i, static_cast<std::size_t>(tables_->maxPhraseLength));
        if (items[i].kind == Item::Kind::word && longest >= 2) {
            for (std::size_t m = longest; m >= 2 && !matched; --m) {
                std::string key;
                bool usable = true;
                for (std::size_t k = i; k < i + m && usable; ++k) {
                    usable = items[k].kind == Item::Kind::word && (k == i || !breakBefore[k]);
                    if (k > i) key += ' ';
                    key += platform::unicode::lowercased(items[k].texts[0]);
                }
                if (!usable) continue;
                auto entry = phrase(key);
                if (!entry) continue;
                const bool atEnd = i + m == n;
                const bool isStart = clauseInitial && i == 0;
                const bool accepted = entry->mid || entry->midcap || entry->vowel || entry->rvar ||
                                      (atEnd && entry->final) ||
                                      (isStart && (entry->start || entry->startcap) && (!entry->atEndOnly || atEnd));
                if (accepted) matched = Unit{std::move(entry), i, m};
            }
        }
        if (!matched) matched = Unit{std::nullopt, i, 1};
        i += matched->length;
        units.push_back(std::move(*matched));
    }

    std::vector<std::optional<std::string>> unitFlags(units.size());
    std::vector<bool> pauseAt(units.size(), false);
    Counters counters;
    int64_t wordsSinceBreak = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (u % 64 == 0) throwIfStopRequested(stop);
        const Unit& unit = units[u];
        const int64_t c = breakBefore[unit.start] ? 0 : wordsSinceBreak;
        if (!unit.phrase && items[unit.start].kind == Item::Kind::word) {
            const std::string& w = items[unit.start].texts[0];
            unitFlags[u] = heteronymFlag(items, breakBefore, unit.start);
            if (!unitFlags[u]) unitFlags[u] = counters.homographKey(w);
            if (inPauseWords(platform::unicode::lowercased(w)) && c >= 2 && unit.start + 1 != n) {
                pauseAt[u] = true;
                wordsSinceBreak = 0;
            } else {
                wordsSinceBreak = c;
            }
        } else {
            wordsSinceBreak = c;
        }
        for (std::size_t k = unit.start; k < unit.start + unit.length; ++k) {
            if (items[k].kind == Item::Kind::word) updateCounters(counters, items[k].texts[0]);
            if (!pauseAt[u]) ++wordsSinceBreak;
        }
    }

    std::vector<std::string> outputs(units.size());
    std::optional<char32_t> nextFirstPhone;
    bool nextIsBreak = false;
    bool stressedAfter = false;
    for (std::size_t u = units.size(); u-- > 0;) {
        if (u % 64 == 0) throwIfStopRequested(stop);
        const Unit& unit = units[u];
        const Item& item = items[unit.start];
        const bool atEnd = unit.start + unit.length == n;
        const bool atStart = clauseInitial && unit.start == 0;
        std::string r;
        if (unit.phrase) {
            std::vector<std::string> words;
            for (std::size_t k = unit.start; k < unit.start + unit.length; ++k) words.push_back(items[k].texts[0]);
            r = selectPhrase(*unit.phrase, words, atEnd, atStart, nextFirstPhone, nextIsBreak);
        } else if (item.kind == Item::Kind::word) {
            r = selectWord(item.texts[0], unitFlags[u], atEnd, atStart, nextFirstPhone, nextIsBreak, stressedAfter, stop);
        } else if (item.kind == Item::Kind::hyph) {
            r = selectHyph(item.texts, std::nullopt, atEnd, atStart, nextFirstPhone, nextIsBreak, stressedAfter);
        } else {
            r = item.texts[0];
        }
        nextFirstPhone = firstPhone(r);
        nextIsBreak = pauseAt[u] || breakBefore[unit.start];
        stressedAfter = stressedAfter || r.find("ˈ") != std::string::npos;
        outputs[u] = std::move(r);
    }
    return outputs;
}

}  // namespace kestrune::tts
