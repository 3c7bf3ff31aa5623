// Angles, times and powers of ten written with signs the readers after drop or misread, written
// out in a language's words: minutes and seconds of arc after degrees and the hemisphere
// (+50°52′21″N), hours, minutes and seconds of time (05h 34m 31.9s, where the minutes would be
// meters) and scientific notation (6.022×10²³). The numbers stay digits for the reader after.
// Pure; any thread.
//
//   SexagesimalSigns::say("05h 34m", SexagesimalSigns::english);  // "5 hours 34 minutes"
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct SexagesimalSigns {
    struct Words {
        char decimalMark;  // of the numbers: 31.9s, 31,9s (a comma's languages write the west O too)
        // The degrees' words; empty: "50°" is left for the reader, which says it.
        std::string_view degree, degrees;
        std::string_view minute, minutes, second, seconds, hour, hours;
        std::string_view plus, minus;
        std::string_view north, south, east, west;
        std::string_view times;          // between the number and its power of ten
        std::string_view tenToThePower;  // before the exponent
    };
    static const Words english, spanish, french;

    static std::string say(std::string_view text, const Words& words);
};

}  // namespace kestrune::tts
