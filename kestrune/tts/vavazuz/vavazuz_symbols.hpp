// The Vavazuz symbol table: 178 Unicode scalars whose index is the token id ("_" pad, punctuation
// and space, A-Z, a-z, the phonetic group). The apostrophe stands twice; the later id (176)
// wins, so id 174 is never produced. Pure; the tables are built once.
//
//   VavazuzSymbols::intersperse(VavazuzSymbols::sequence("hɛˈloʊ"));   // 0, 50, 0, 86, ... 0
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct VavazuzSymbols {
    static const std::vector<char32_t>& symbols();
    // One id per known scalar, in order; unknown scalars are dropped.
    static std::vector<std::int32_t> sequence(std::string_view phonemes);
    // 0, t1, 0, t2, ..., tn, 0; [0] for no ids.
    static std::vector<std::int32_t> intersperse(const std::vector<std::int32_t>& ids);
};

}  // namespace kestrune::tts
