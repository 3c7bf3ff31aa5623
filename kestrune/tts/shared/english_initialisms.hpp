// English words always read as letter names, before any lexicon lookup.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace kestrune::tts {

struct EnglishInitialisms {
    // Compared case-sensitively: "AI" and "US", not "Ai", "us" or "USA".
    static const std::set<std::string, std::less<>>& letterNameOverrides() {
        static const std::set<std::string, std::less<>> words = {"AI", "US"};
        return words;
    }
};

}  // namespace kestrune::tts
