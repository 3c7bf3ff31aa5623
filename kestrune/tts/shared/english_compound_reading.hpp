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
    // How a front end says a part: the lexicon's reading of a word, none for a word it lacks
    // (a reading that makes it an abbreviation is set aside here). `second` is true for the part after the split, which may be derived.
    using PartReading = std::function<std::optional<std::string>(std::string_view part, bool second)>;

    // A prefix said before a known word, in the front end's phonemes (re- as "ree").
    struct Prefix {
        std::string_view spelling, sound;
    };

    // `lowerWord` is lower-case ASCII letters; each part has at least `shortestPart` letters (a
    // capitalised word, more often a name, asks for longer parts), but for the short words that
    // end many compounds (login, popup, readme). The longest first part that leaves a word wins,
    // unless it is a plural whose s begins the second (troubleshooting, not troubles hooting).
    static std::optional<std::string> read(std::string_view lowerWord, std::size_t shortestPart,
                                           const std::vector<Prefix>& prefixes, const PartReading& part);

    // `read` for a word as a front end reading the Kokoro lexicon meets it (any case): parts of four
    // letters for a capitalised word, three for others; re- and un- before a word.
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
};

}  // namespace kestrune::tts
