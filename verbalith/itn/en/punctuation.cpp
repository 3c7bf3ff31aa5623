#include "verbalith/itn/en/punctuation.hpp"

#include <algorithm>
#include <cctype>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::punctuation {

const SpokenTable& PUNCTUATION() {
    static const SpokenTable table = {
        {"exclamation point", "!"}, {"exclamation mark", "!"}, {"question mark", "?"},
        {"open parenthesis", "("},  {"close parenthesis", ")"}, {"left parenthesis", "("},
        {"right parenthesis", ")"}, {"open bracket", "["},      {"close bracket", "]"},
        {"left bracket", "["},      {"right bracket", "]"},     {"open brace", "{"},
        {"close brace", "}"},       {"left brace", "{"},        {"right brace", "}"},
        {"double quote", "\""},     {"single quote", "'"},      {"forward slash", "/"},
        {"back slash", "\\"},       {"period", "."},            {"dot", "."},
        {"comma", ","},             {"colon", ":"},             {"semicolon", ";"},
        {"hyphen", "-"},            {"dash", "-"},              {"ellipsis", "..."},
        {"ampersand", "&"},         {"asterisk", "*"},          {"at sign", "@"},
        {"hash", "#"},              {"percent", "%"},           {"plus", "+"},
        {"equals", "="},            {"tilde", "~"},             {"underscore", "_"},
        {"pipe", "|"},              {"slash", "/"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return whole_span_lookup(span, PUNCTUATION());
}

namespace {

// The marks said inside a name, a path or a setting ("bit underscore length", "UUID
// equals"), whose words around them are no prose.
bool joinsNames(std::string_view word) {
    static constexpr std::string_view joining[] = {"underscore", "slash", "dot", "dash", "pipe", "equals", "plus"};
    return std::find(std::begin(joining), std::end(joining), word) != std::end(joining);
}

// The words after which a mark's name is a thing named ("a period", "the first comma").
constexpr std::string_view determiners[] = {
    "a",     "an",    "the",   "this",  "that",    "these", "those", "my",    "your", "his",  "her",
    "its",   "our",   "their", "each",  "every",   "no",    "any",   "some",  "one",  "another",
    "long",  "short", "whole", "same",  "first",   "last",  "next",  "little", "big", "small"};

}  // namespace

bool is_noun_after(std::string_view previous, std::string_view word) {
    // "a second", "a third": a moment or a part, never the ordinal "a 2nd".
    static constexpr std::string_view partsAfterArticle[] = {"second", "third",  "fourth", "fifth",
                                                             "sixth",  "eighth", "ninth",  "tenth"};
    if ((previous == "a" || previous == "an") &&
        std::find(std::begin(partsAfterArticle), std::end(partsAfterArticle), word) != std::end(partsAfterArticle)) {
        return true;
    }
    // "from pipe", "a new pipe", "increase in pipe capacity": after a word that governs
    // or qualifies a noun, "pipe" is the noun; the mark stands between two commands.
    static constexpr std::string_view beforePipe[] = {
        "from",  "in",    "into",  "to",     "of",      "for",       "with",       "as",        "new",
        "named", "unnamed", "anonymous", "empty", "full", "broken", "persistent", "increased", "duplicating"};
    if (word == "pipe" && std::find(std::begin(beforePipe), std::end(beforePipe), previous) != std::end(beforePipe)) return true;
    // "per period": a rate's noun, never the mark. ("in percent" stays the mark: a
    // placeholder follows it in "in %PRODUCTNAME".)
    if (word == "period" && previous == "per") return true;
    // "frames per second": the unit of a rate, never the ordinal "per 2nd".
    if (word == "second" && previous == "per") return true;
    // "the payment period", "a ten year period": a span of time a noun before it names.
    static constexpr std::string_view beforePeriod[] = {
        "payment", "interest", "settlement", "grace", "time", "trial", "billing", "coupon", "sample",
        "year",    "month",    "week",       "day",   "reporting", "accounting", "holding", "waiting",
        "notice",  "transition", "retention", "return", "rental", "forecast", "cooling", "calculation",
        "rotation", "orbital", "revolution", "variation", "pulsation", "half-life", "corresponding",
        "budget", "fiscal", "exact", "overall", "current", "closing", "opening", "quarterly", "monthly", "yearly"};
    if (word == "period" && std::find(std::begin(beforePeriod), std::end(beforePeriod), previous) != std::end(beforePeriod)) return true;
    // A score's marks and intervals: "augmentation dot", "syntonic comma".
    static constexpr std::pair<std::string_view, std::string_view> musicNouns[] = {
        {"augmentation", "dot"}, {"staccato", "dot"}, {"coupler", "dot"},
        {"syntonic", "comma"},   {"septimal", "comma"}, {"pythagorean", "comma"}, {"ditonic", "comma"},
        {"em", "dash"},          {"en", "dash"}};
    if (std::find(std::begin(musicNouns), std::end(musicNouns), std::pair{previous, word}) != std::end(musicNouns)) return true;
    // "the third comma", "the previous period": an ordinal or a word that picks one out.
    // Not a mark that joins a name's or a path's words ("current underscore mnt").
    static constexpr std::string_view picking[] = {"second", "third", "fourth", "fifth", "sixth", "seventh", "eighth",
                                                   "ninth", "tenth", "previous", "given", "specified"};
    if (std::find(std::begin(picking), std::end(picking), previous) != std::end(picking) && !joinsNames(word)) {
        return itn::is_noun_after(PUNCTUATION(), picking, previous, word);
    }
    return itn::is_noun_after(PUNCTUATION(), determiners, previous, word);
}

std::span<const std::string_view> attributed_names() {
    // The marks prose names as things (a time's span); not those that join a name's or a
    // path's words ("the reproducible dash builds", "a usable slash target").
    static constexpr std::string_view nouns[] = {"period", "comma", "colon", "semicolon", "ellipsis", "asterisk"};
    return nouns;
}

bool is_noun_after_attribute(std::string_view determiner, std::span<const std::string_view> attribute, std::string_view word) {
    const std::span<const std::string_view> nouns = attributed_names();
    if (attribute.size() != 1 || std::find(nouns.begin(), nouns.end(), word) == nouns.end()) return false;
    static constexpr std::string_view determiners[] = {"a",   "an",    "the", "this",  "that", "each", "every",
                                                       "any", "no",    "its", "their", "your", "our",  "my"};
    if (std::find(std::begin(determiners), std::end(determiners), determiner) == std::end(determiners)) return false;
    // An adjective by its ending or one of the common short ones; not a noun ("the
    // book period" is dictated) nor "-ing", whose nouns are many ("the meeting period").
    const std::string_view w = attribute.front();
    if (w.empty() || !(w.front() >= 'a' && w.front() <= 'z')) return false;
    static constexpr std::string_view plain[] = {"default", "custom", "chosen", "given", "current", "same", "whole",
                                                 "entire", "other", "new", "old", "full", "empty", "short", "long"};
    if (std::find(std::begin(plain), std::end(plain), w) != std::end(plain)) return true;
    const auto endsIn = [w](std::string_view ending, std::size_t shortest) { return w.size() >= shortest && w.ends_with(ending); };
    return (endsIn("ed", 5) && !w.ends_with("eed") && w != "hundred") || endsIn("al", 6) || endsIn("ous", 6) ||
           endsIn("ful", 6) || endsIn("able", 6) || endsIn("ible", 6);
}

bool is_noun_before(std::string_view word, std::string_view next) {
    // "Period as Double", "comma separated values", "period length", "hyphen characters":
    // a name or a noun a word after it qualifies; a dictated mark ends a phrase.
    // Only the names of marks prose names by their word: "% as they are" is the sign.
    static constexpr std::string_view named[] = {"period", "comma", "colon", "semicolon", "hyphen", "dash", "hash", "tilde", "asterisk"};
    static constexpr std::string_view qualifying[] = {"as", "separated", "delimited", "length", "character", "characters", "size", "distance"};
    // "period of time", "period column", "period type"; "dot distance", "dot size",
    // "dot matrix" (a code's "dot length" is its field).
    static constexpr std::string_view periodQualifying[] = {"of", "column", "columns", "type", "types", "selection", "total", "totals"};
    if (word == "period" && std::find(std::begin(periodQualifying), std::end(periodQualifying), next) != std::end(periodQualifying)) return true;
    if (word == "dot" && (next == "distance" || next == "size" || next == "matrix")) return true;
    return std::find(std::begin(named), std::end(named), word) != std::end(named) &&
           std::find(std::begin(qualifying), std::end(qualifying), next) != std::end(qualifying);
}

void keep_pipe_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // "pipe the output", "pipe it": the verb; "pipe buffer", "pipe capacity": a noun
    // naming another; "pipe(2)": the function or its manual page.
    static constexpr std::string_view afterPipe[] = {
        "the",    "a",      "an",       "it",      "its",   "them",        "this",        "that",   "these",
        "those",  "your",   "their",    "our",     "his",   "her",         "into",        "through", "buffer",
        "buffers", "capacity", "size",  "content", "contents", "end",      "ends",        "character", "symbol",
        "descriptor", "descriptors", "is", "was", "are", "has"};
    add_kept_runs(runs, [&](const auto& keep) {
        for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
            if (pretokens[k].text.size() != 4 || asciiLowercase(pretokens[k].text) != "pipe") continue;
            const Pretoken& next = pretokens[k + 1];
            const bool bracket = next.text == "(" && next.prefix.empty();
            const bool word = !next.prefix.empty() &&
                              std::find(std::begin(afterPipe), std::end(afterPipe), asciiLowercase(next.text)) != std::end(afterPipe);
            if (bracket || word) keep(k, k + 2);
        }
    });
}

void keep_mentioned_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // '"tilde"', "(underscore)", "[hash]": a mark's name alone between a pair of marks
    // glued to it is the name mentioned, as a dictated mark never stands; so is one
    // before its own mark in brackets ("comma (,)").
    static constexpr std::pair<std::string_view, std::string_view> pairs[] = {
        {"(", ")"}, {"[", "]"}, {"{", "}"}, {"\"", "\""}, {"'", "'"}, {"\xE2\x80\x9C", "\xE2\x80\x9D"}, {"\xE2\x80\x98", "\xE2\x80\x99"}};
    const auto markOf = [](std::string_view word) -> std::optional<std::string_view> {
        const std::string name = asciiLowercase(word);
        for (const auto& [spoken, written] : PUNCTUATION()) {
            if (spoken == name) return written;
        }
        return std::nullopt;
    };
    add_kept_runs(runs, [&](const auto& keep) {
        for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
            // "comma (,)": the name before its own mark in brackets.
            if (k + 3 < pretokens.size() && pretokens[k + 1].text == "(" && pretokens[k + 3].text == ")" &&
                !pretokens[k + 1].prefix.empty() && pretokens[k + 2].prefix.empty() && pretokens[k + 3].prefix.empty()) {
                const std::optional<std::string_view> mark = markOf(pretokens[k].text);
                if (mark && *mark == pretokens[k + 2].text) keep(k, k + 2);
                continue;
            }
            if (k == 0 || !pretokens[k].prefix.empty() || !pretokens[k + 1].prefix.empty()) continue;
            const std::string_view open = pretokens[k - 1].text, close = pretokens[k + 1].text;
            if (std::find(std::begin(pairs), std::end(pairs), std::pair{open, close}) == std::end(pairs)) continue;
            // Not the names the sentence route says for a sign alone in brackets ("(%)" is
            // "(percent)", "(#)" "(hash)"): those come back as the sign.
            const std::string name = asciiLowercase(pretokens[k].text);
            if (markOf(name) && name != "percent" && name != "hash") keep(k - 1, k + 2);
        }
    });
}

namespace {

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The pretokens of the mark's name that opens at `k` ("Period", "Question Mark"), the
// longest one; 0 when none does.
std::size_t nameAt(const std::vector<Pretoken>& pretokens, std::size_t k) {
    const std::string& first = pretokens[k].text;
    constexpr std::size_t longestWord = 11;  // "exclamation"
    if (first.size() < 3 || first.size() > longestWord) return 0;
    const char letter = static_cast<char>(first[0] | 0x20);
    std::size_t longest = 0;
    for (const auto& [spoken, written] : PUNCTUATION()) {
        if (spoken[0] != letter) continue;
        std::string_view rest = spoken;
        std::size_t j = k;
        while (j < pretokens.size() && (j == k || !pretokens[j].prefix.empty())) {
            const std::string& text = pretokens[j].text;
            if (rest.size() < text.size() || !equalsIgnoringAsciiCase(rest.substr(0, text.size()), text)) break;
            rest.remove_prefix(text.size());
            ++j;
            if (rest.empty()) {
                longest = std::max(longest, j - k);
                break;
            }
            if (rest.front() != ' ') break;
            rest.remove_prefix(1);
        }
    }
    return longest;
}

// The names the written side says for a sign alone ("Invoice #:" is said "Invoice
// hash:", "%:" "percent:", "IFS=:" "IFS equals:"): before a colon in lower case they
// come back as the sign.
bool saidForASign(std::string_view word) {
    for (const std::string_view name : {"hash", "percent", "plus", "asterisk", "underscore", "tilde", "slash", "equals", "dot", "pipe"}) {
        if (equalsIgnoringAsciiCase(word, name)) return true;
    }
    return false;
}

}  // namespace

void keep_names_in_labels(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto glued = [&](std::size_t j, std::string_view mark) {
        return j < pretokens.size() && pretokens[j].prefix.empty() && pretokens[j].text == mark;
    };
    // A word that may stand beside the name in its run: a number keeps its own reading.
    const auto plainWord = [&](std::size_t j) {
        if (j >= pretokens.size() || pretokens[j].prefix.empty()) return false;
        const char first = pretokens[j].text.front();
        return (isCapital(first) || (first >= 'a' && first <= 'z')) &&
               !spoken_numbers::number_rules().isNumberWord(asciiLowercase(pretokens[j].text));
    };
    add_kept_runs(runs, [&](const auto& keep) {
        for (std::size_t k = 0; k < pretokens.size(); ++k) {
            // Most words neither start with a capital nor stand before a colon: no lookup.
            const bool capital = isCapital(pretokens[k].text.front());
            if (!capital && !glued(k + 1, ":") && !glued(k + 2, ":")) continue;
            const std::size_t n = nameAt(pretokens, k);
            if (n == 0) continue;
            const std::size_t end = k + n;
            const bool opening = k == 0 || pretokens[k - 1].text == "." || pretokens[k - 1].text == "?" || pretokens[k - 1].text == "!";
            if (glued(end, ":") && (capital || !saidForASign(pretokens[k].text))) {
                keep(k, end + 1);
            } else if (capital && !opening && !pretokens[k].prefix.empty()) {
                keep(k - 1, end);
            } else if (capital && plainWord(end)) {
                keep(k, end + 1);
            } else {
                continue;
            }
            k = end - 1;
        }
    });
}

void free_answers_before_marks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view interjections[] = {"well", "oh", "ah", "uh", "um"};
    static constexpr std::string_view openers[] = {"i", "we", "you", "they", "he", "she", "thanks", "sorry", "please"};
    const auto among = [](std::span<const std::string_view> words, const std::string& word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    std::erase_if(runs, [&](const WholeRun& run) {
        const std::size_t k = run.begin;
        if (run.end != k + 2 || k + 2 >= pretokens.size() || pretokens[k + 2].prefix.empty()) return false;
        if (!equalsIgnoringAsciiCase(pretokens[k].text, "no")) return false;
        const std::string name = asciiLowercase(pretokens[k + 1].text);
        if (name != "comma" && name != "period") return false;
        if (k > 0) {
            const std::string& previous = pretokens[k - 1].text;
            if (previous != "." && previous != "?" && previous != "!" && !among(interjections, asciiLowercase(previous))) return false;
        }
        return among(openers, asciiLowercase(pretokens[k + 2].text));
    });
}

void keep_names_before_marks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // "include overall period?", "the account and period.": a dictated mark is never
    // followed by a written one, so the name there is the noun. Not the names said for
    // a sign alone ("%." is said "percent."), which come back as the sign.
    static constexpr std::string_view nouns[] = {"period", "comma", "colon", "semicolon", "hyphen", "dash"};
    static constexpr std::string_view marks[] = {".", "?", "!", ",", ";"};
    add_kept_runs(runs, [&](const auto& keep) {
        for (std::size_t k = 1; k + 1 < pretokens.size(); ++k) {
            const Pretoken& next = pretokens[k + 1];
            if (!next.prefix.empty() || std::find(std::begin(marks), std::end(marks), next.text) == std::end(marks)) continue;
            if (std::find(std::begin(nouns), std::end(nouns), asciiLowercase(pretokens[k].text)) == std::end(nouns)) continue;
            keep(k, k + 2);
        }
    });
}

void keep_names_in_prose(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // The marks prose names as things; not those that join a name's or a path's words,
    // nor the asterisk, which the other side says for a "*" alone ("search for *").
    static constexpr std::string_view nouns[] = {"period", "comma", "colon", "semicolon", "hyphen", "ellipsis"};
    static constexpr std::string_view prepositions[] = {"of",      "in",     "on",    "at",         "within", "during", "for",
                                                        "by",      "with",   "without", "after",    "before", "over",   "into",
                                                        "from",    "between", "under", "until",     "throughout", "across"};
    static constexpr std::string_view verbs[] = {"is",   "are",   "was",   "were",   "has",    "have", "had",   "can",
                                                 "cannot", "could", "may", "might",  "must",   "shall", "should", "will",
                                                 "would", "does",  "did"};
    // The subjects a question or a clause opens with after its verb, and the first words
    // of a sentence said after a dictated mark.
    static constexpr std::string_view subjects[] = {"i",  "you", "we",  "they",   "he",      "she",     "it",      "that",
                                                    "this", "there", "anyone", "someone", "everyone", "anybody", "somebody"};
    static constexpr std::string_view openers[] = {"we", "you", "they", "he", "she", "it", "see", "thanks", "thank", "bye", "let", "please"};
    static constexpr std::string_view beForms[] = {"is", "are", "was", "were", "am", "be", "been"};
    static constexpr std::string_view people[] = {"i", "we", "you", "they", "he", "she"};
    const auto among = [](std::span<const std::string_view> words, std::string_view word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    const auto spaced = [&](std::size_t j) { return j < pretokens.size() && !pretokens[j].prefix.empty(); };
    const auto small = [&](std::size_t j) { return pretokens[j].text.front() >= 'a' && pretokens[j].text.front() <= 'z'; };
    const auto lowered = [&](std::size_t j) { return asciiLowercase(pretokens[j].text); };
    const auto determinerBefore = [&](std::size_t k) {
        for (std::size_t j = k > 3 ? k - 3 : 0; j < k; ++j)
            if (among(determiners, lowered(j))) return true;
        return false;
    };
    // The preposition before the name at k ends a clause: the name ends the text or a
    // word goes on, and a verb "be" or a person's subject stands just before it ("it is
    // for", "you are looking for", "we came from"), not a noun it could take ("split by").
    const auto stranded = [&](std::size_t k) {
        if (k + 1 < pretokens.size() && !(spaced(k + 1) && std::isalpha(static_cast<unsigned char>(pretokens[k + 1].text.front()))))
            return false;
        if (k < 3) return false;
        const std::string two = lowered(k - 2);
        if (among(beForms, two) || among(people, two)) return true;
        if (k < 4) return false;
        const std::string three = lowered(k - 3);
        return among(people, three) || (among(beForms, three) && two.size() > 4 && two.ends_with("ing"));
    };
    // Written with capitals: the text's first letter is one.
    std::optional<bool> cased;
    const auto isCased = [&] {
        if (!cased) {
            const auto letter = std::find_if(pretokens.begin(), pretokens.end(), [](const Pretoken& p) {
                return std::isalpha(static_cast<unsigned char>(p.text.front())) != 0;
            });
            cased = letter != pretokens.end() && isCapital(letter->text.front());
        }
        return *cased;
    };
    // Most words are neither a name's first word after a determiner nor a noun: compared
    // as written, with no lower-cased copy, and by their length first.
    const auto amongAsWritten = [](std::span<const std::string_view> words, std::string_view word) {
        return std::any_of(words.begin(), words.end(),
                           [word](std::string_view w) { return w.size() == word.size() && equalsIgnoringAsciiCase(w, word); });
    };
    // The second words of the two-word names: far fewer words than the first letters let by.
    static constexpr std::string_view secondWords[] = {"point", "mark", "parenthesis", "bracket", "brace", "quote", "slash"};
    add_kept_runs(runs, [&](const auto& keep) {
        for (std::size_t k = 1; k < pretokens.size(); ++k) {
            const std::string& text = pretokens[k].text;
            if (text.size() < 4 || text.size() > 11 || !spaced(k)) continue;
            // The first letters of the two-word names and of the nouns.
            const char first = static_cast<char>(text.front() | 0x20);
            const bool twoWordName = std::string_view("eqocrldsfba").find(first) != std::string_view::npos;
            if (!twoWordName && std::string_view("pcshe").find(first) == std::string_view::npos) continue;
            if (twoWordName && spaced(k + 1) && amongAsWritten(secondWords, pretokens[k + 1].text) &&
                amongAsWritten(determiners, pretokens[k - 1].text) && nameAt(pretokens, k) == 2) {
                keep(k - 1, k + 2);
                continue;
            }
            if (!amongAsWritten(nouns, text)) continue;
            const std::string word = asciiLowercase(text);
            const std::string previous = asciiLowercase(pretokens[k - 1].text);
            const bool option = previous.size() > 1 && previous.front() == '-' && previous.back() != '-';
            // A verb with its subject after it opens a question or a clause ("okay comma
            // can you"); the noun's own verb goes on without one ("the period can be").
            const bool beforeVerb = spaced(k + 1) && among(verbs, asciiLowercase(pretokens[k + 1].text)) &&
                                    !(spaced(k + 2) && among(subjects, asciiLowercase(pretokens[k + 2].text)));
            // A new sentence's first words after a phrase no determiner opens ("we are done
            // period see you"); "the period it covers" names it.
            const bool beforeSmallWord = word == "period" && spaced(k + 1) && small(k + 1) && isCased() &&
                                         !(among(openers, pretokens[k + 1].text) && !determinerBefore(k));
            // A preposition a clause ends in ("what it is for period") has no object.
            const bool preposition = among(prepositions, previous) && !(word == "period" && stranded(k));
            if (!option && !beforeVerb && !beforeSmallWord && !preposition) continue;
            keep(k - 1, k + 1);
        }
    });
}

std::span<const std::string_view> everyday_words() {
    // Not "equals": "x = y" is said "x equals y", and comes back a setting.
    static constexpr std::string_view words[] = {"plus"};
    return words;
}

}  // namespace verbalith::itn::en::punctuation
