// Two numbers or clock times joined by a dash or a hyphen read as a range: "9–5" is "9 to 5",
// "pages 45-67" "pages 45 to 67", "9:00-17:00" "9:00 to 17:00". A hyphen joins a range only where no third number follows (2024-01-05 is a
// date, 1-800-555-0199 a telephone number), and three digits before four are a local telephone
// number (555-0199 is one too); an equation's minus is no range (10-3=7), and the
// hyphen before a version's revision is its dash (1.2.5-1 is "1.2.5 dash 1"). A spreadsheet's
// range of cells is one too ("A1:B5" is "A1 to B5"). The numbers stay digits for the reader
// after. Pure; any thread.
//
//   EnglishNumberRanges::spell("aged 5-12 may enter");  // "aged 5 to 12 may enter"
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishNumberRanges {
    // `spaced`: a space on each side of the range, as LuxTts's normalizer writes its readings.
    static std::string spell(std::string_view text, bool spaced = false);

    // A package's relation to a version in brackets, as a package's dependencies write it
    // ("libc6 (>= 2.34)", "python3 (<< 3.7.7-1+b1)"): the sign in words (at least, earlier than)
    // and the version by its parts, its points, dash, plus and epoch's colon, all in words. Runs
    // before the readers of dates, ranges and decimals, which would take its parts for theirs.
    static std::string spellVersionRelations(std::string_view text);
};

}  // namespace kestrune::tts
