// The letters that follow an English ordinal written in digits: 1st, 2nd, 3rd, 11th, 22nd.
#pragma once

#include <string_view>

namespace kestrune::tts {

constexpr std::string_view englishOrdinalSuffix(long long number) {
    const long long lastTwo = number % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return "th";
    switch (number % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

}  // namespace kestrune::tts
