// English words read as letter names: those always spelled, and short capitals among lower-case
// words (the WHO, IT support, an ID) that the lexicon knows only as an ordinary word, unless they
// are said as a word (NASA, RAM), written for emphasis (NOT) or part of a shouted run (WE ARE OPEN).
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct EnglishInitialisms {
    using Words = std::set<std::string, std::less<>>;

    // Spelled wherever they stand, among other capitals too (their lexicon words are others, or
    // none: degrees written with a small letter are said by all their letters, PhD as P H D; an
    // ID, IP or MS among initialisms, PCI ID, MS-DOS, is no id, ip or Ms):
    // compared case-sensitively, "AI", "OS" and "US", not "Ai" or "USA"; lower-case os is the
    // system too (Python's os module, --os-type), not the Latin bone.
    static const Words& letterNameOverrides() {
        static const Words words = {"AI", "ID", "IP", "MS", "OS", "os", "US", "PhD", "BSc", "MSc", "DSc"};
        return words;
    }

    // Capitals said as a word: acronyms, and words a writer puts in capitals for emphasis.
    static const Words& saidAsWords() {
        static const Words words = {
            // acronyms
            "AIDS", "ASCII", "DOS", "FIFA", "GIF", "GNOME", "GUI", "LAN", "LASER", "NAFTA", "NASA", "NATO", "OPEC", "PIN", "RADAR",
            "RAM", "ROM", "SCUBA", "SIM", "SWAT", "UNESCO", "UNICEF", "UNIX", "WAN", "ZIP",
            // emphasis
            "ALL", "AND", "BUT", "DO", "HELP", "ME", "MY", "NEVER", "NO", "NOT", "NOW", "ONLY", "OR", "STOP", "THE",
            "VERY", "YES", "YOU"};
        return words;
    }

    // Short words a writer puts in capitals for stress (SEE Uncle Tom, I am SO tired, WHY would
    // you): pronouns, auxiliaries, prepositions and the commonest verbs, none of them an initialism
    // said by its letters (IT, WHO, ID, US and AM are left out).
    static const Words& shoutedShortWords() {
        static const Words words = {
            "ANY", "ARE", "AS",  "ASK", "AT",  "BAD", "BE",  "BIG", "BY",  "CAN", "DAY", "DID", "END", "FEW",
            "FOR", "GET", "GO",  "GOT", "HAD", "HAS", "HE",  "HER", "HIM", "HIS", "HOT", "HOW", "IF",  "IN",
            "IS",  "ITS", "LET", "MAY", "NEW", "NOR", "OF",  "OFF", "OLD", "ON",  "ONE", "OUR", "OUT", "PUT",
            "RUN", "SAW", "SAY", "SEE", "SHE", "SO",  "TOO", "TRY", "TWO", "UP",  "WAS", "WAY", "WE",  "WHY",
            "WIN", "YET"};
        return words;
    }

    // Initialisms that are also words: beside a shouted word they are still letters (IT SUPPORT).
    static const Words& initialismsAlsoWords() {
        static const Words words = {"ER", "ID", "IT", "UPS", "WHO"};
        return words;
    }

    // Whether the token at `index` is two or three capitals to spell: in text that has a
    // lower-case word and at most one other word in capitals (more are keywords or titles:
    // "BEGIN, END and STOP") but where each opens a phrase, none of them a shouted word of five letters or more, outside a shouted run (three words in capitals, or two of four
    // letters or more; I and A count), and not said as a word. Longer capitals the lexicon
    // holds are words more often than not (LISP, BASIC, DATA).
    // Whether another token than the one at `index` is a word of five capitals or more that is no
    // acronym: beside it capitals are shouted words, not letters (SEE Uncle Tom lead them to FREEDOM!).
    static bool besideShoutedWord(const std::vector<std::string>& tokens, std::size_t index) {
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            const std::string& token = tokens[k];
            if (k == index || token.size() < 5 || saidAsWords().contains(token)) continue;
            if (std::all_of(token.begin(), token.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return true;
        }
        return false;
    }

    // Whether the capitals at `index` beside a shouted word are read as a shouted word too: an
    // initialism that is also a word stays letters (IT SUPPORT), and so do capitals without a vowel
    // letter, which nobody shouts (SWIFT MT940 is no mount, BACKUP DR SITE no doctor).
    static bool shoutedBeside(const std::vector<std::string>& tokens, std::size_t index) {
        const std::string& word = tokens[index];
        return besideShoutedWord(tokens, index) && !initialismsAlsoWords().contains(word) &&
               word.find_first_of("AEIOUY") != std::string::npos;
    }

    // Whether a lower-case word of two to five letters has no vowel letter, as no English word
    // the lexicon lacks is written: letters (60 fps, the src folder, pwd).
    static bool spelledForWantOfVowels(std::string_view word) {
        return word.size() >= 2 && word.size() <= 5 && std::all_of(word.begin(), word.end(), [](char c) {
                   return c >= 'a' && c <= 'z' && std::string_view("aeiouy").find(c) == std::string_view::npos;
               });
    }

    // Whether `piece` of the hyphenated `word` is a pair of capitals to spell: beside a piece with
    // a small letter or a digit they are letters (MT-Safe, AS-Unsafe, ST-Link, MT-32), not the
    // word or abbreviation the lexicon holds (mount, as, street).
    static bool spelledInCompound(std::string_view word, std::string_view piece) {
        const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (piece.size() != 2 || !capital(piece[0]) || !capital(piece[1]) || saidAsWords().contains(piece)) return false;
        return std::any_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
    }

    static constexpr std::size_t maxOpeningPhrases = 6;

    static bool spelledAmongLowerCase(const std::vector<std::string>& tokens, std::size_t index) {
        const auto capitals = [](std::string_view token) {
            if (token.empty()) return false;
            for (const char c : token)
                if (c < 'A' || c > 'Z') return false;
            return true;
        };
        const std::string& word = tokens[index];
        if (word.size() < 2 || word.size() > 3 || !capitals(word) || saidAsWords().contains(word) ||
            shoutedShortWords().contains(word))
            return false;
        const auto hasLowerCase = [](std::string_view token) {
            for (const char c : token)
                if (c >= 'a' && c <= 'z') return true;
            return false;
        };
        // Capitals that each open a phrase of their own after a determiner or preposition are
        // initialisms however many stand in the text (the WHO and the UN met in L.A.); a list of
        // them without (SUM, MAX and MIN) is keywords.
        static const Words opening = {"the", "The", "a", "an", "in", "In", "of", "at", "for", "by", "from",
                                      "to", "with", "on", "into", "our", "Our", "your", "their", "its"};
        bool lowerCaseWord = false;
        std::size_t capitalWords = 0;
        bool eachOpensPhrase = true;
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            const std::string& token = tokens[k];
            lowerCaseWord = lowerCaseWord || hasLowerCase(token);
            if (token.size() < 2 || !capitals(token)) continue;
            eachOpensPhrase = eachOpensPhrase && k > 0 && opening.contains(tokens[k - 1]);
            // Stop at the third of those that do not, or at a few that do: read to the end for
            // each, a long text took the square of its length.
            if (++capitalWords > 2 && (!eachOpensPhrase || capitalWords > maxOpeningPhrases)) return false;
        }
        if (!lowerCaseWord) return false;
        if (shoutedBeside(tokens, index)) return false;
        // The run of capital words around it, over spaces only (the tokens hold no spaces).
        std::size_t first = index, last = index;
        while (first > 0 && capitals(tokens[first - 1])) --first;
        while (last + 1 < tokens.size() && capitals(tokens[last + 1])) ++last;
        const std::size_t length = last - first + 1;
        if (length >= 3) return false;
        if (length == 2 && tokens[first].size() >= 4 && tokens[last].size() >= 4) return false;
        return true;
    }
};

}  // namespace kestrune::tts
