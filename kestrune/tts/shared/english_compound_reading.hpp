// An English word the lexicon lacks whole, said as the words it is made of (keyword, flowcharts,
// login, readme) or as re- and a word (reboot, rebase). Each front end hands in how it says a
// part in its own phonemes; the split, the stress and what counts as a part are the same for all.
// Pure; any thread.
//
//   EnglishCompoundReading::read("keyword", 3, {}, say);  // say("key") + say("word") with its stress made secondary
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct EnglishCompoundReading {
    // How a front end says a part: the lexicon's reading of a word, or of "word|v" for its verb,
    // none for a word it lacks
    // (a reading that makes it an abbreviation is set aside here). `second` is true for the part after the split, which may be derived.
    using PartReading = std::function<std::optional<std::string>(std::string_view part, bool second)>;

    // A prefix said before a known word of `shortestRest` letters or more, in the front end's
    // phonemes (re- as "ree"). Before a word of five letters or more it wins over a split whose
    // first word begins with it (re install, not rein stall; de stripe, not dest ripe; con joint).
    // A bound one (de-, con-) is no word of its own: a capitalised word, more often a name, takes
    // it only there (Delorie is no de- and lorie).
    struct Prefix {
        std::string_view spelling, sound;
        bool bound = false;
        std::size_t shortestRest = 4;
        // Whether what it makes is a verb where the rest is one, as a bound prefix's is.
        bool makesVerb = false;
    };

    // `lowerWord` is lower-case ASCII letters; each part has at least `shortestPart` letters (a
    // capitalised word, more often a name, asks for longer parts), but for the short words that
    // end many compounds (login, popup, readme). The longest first part that leaves a word wins,
    // unless it is a plural whose s begins the second (troubleshooting, not troubles hooting).
    static std::optional<std::string> read(std::string_view lowerWord, std::size_t shortestPart,
                                           const std::vector<Prefix>& prefixes, const PartReading& part);

    // `read` for a word as a front end reading the Kokoro lexicon meets it (any case): parts of four
    // letters for a capitalised word, three for others; re-, un-, de- and con- before a word.
    static std::optional<std::string> readWord(std::string_view word, const PartReading& part);

    // A short lexicon row said with more syllables than its letters can make is an abbreviation
    // (dep, calif, mr): it stands only for itself and is no stem or part of a longer word.
    static bool readsAsAbbreviation(std::string_view spelling, std::string_view pronunciation);

    // Whether a noun made with a prefix that may take the main stress (sub-, super-, auto-) takes
    // it: subsystem, superuser and autopilot do; a rest that reads as an adjective, a participle
    // or a word in -ation keeps its own (subatomic, autodetected, subpopulation).
    static bool prefixTakesStress(std::string_view rest);

    // The pronunciation with each main stress made secondary.
    static std::string withSecondaryStress(std::string pronunciation);

    // The ending that draws the main stress to a syllable before it (-ic, -ity, -ation), longest first.
    static std::optional<std::string_view> stressDrawingEnding(std::string_view word);

    // The words of a mixed-case name, cut where a capital follows a small letter and before the
    // capital that begins a word after a run of them: HTMLParser as HTML and Parser, iPhone as i
    // and Phone, IPv6 as IP, v and 6 (each digit is a part).
    static std::vector<std::string> camelCaseParts(std::string_view word);

    // A mixed-case ASCII word the lexicon lacks whole, word by word with spaces between (NullImporter,
    // SSLContext), and the plural of capitals (CDs, URLs). `part` says a word (a single letter is
    // asked in capitals, for its name); a lower-case word it says as an abbreviation (the dep of
    // depType) or not at all goes to `guess`, the front end's model; none when neither says one.
    static std::optional<std::string> readMixedCase(std::string_view word, const PartReading& part,
                                                    const PartReading& guess);

    // The s of a plural or possessive after a pronunciation: s after a voiceless sound, ᵻz after a
    // hissing one, z after the others.
    static std::string_view sEnding(std::string_view pronunciation);
};

}  // namespace kestrune::tts
