#include <gtest/gtest.h>

#include "kestrune/tts/shared/music_accidentals.hpp"

namespace kestrune::tts {
namespace {

struct AccidentalCase {
    const char* written;
    const MusicAccidentals::Words* words;
    const char* said;
};

// Each sign as its word, apart from the note before and the word after it, a doubled sign or
// the sign for two as "double", a mark after it kept where it is; text without one unchanged.
TEST(MusicAccidentals, SaysEachSignAsTheLanguagesWord) {
    const auto* en = &MusicAccidentals::english;
    const auto* es = &MusicAccidentals::spanish;
    const auto* fr = &MusicAccidentals::french;
    const AccidentalCase cases[] = {
        {"Horn in B♭", en, "Horn in B flat"},
        {"C♯ major, A♯ minor.", en, "C sharp major, A sharp minor."},
        {"G♭♭ and F𝄪 and E𝄫", en, "G double flat and F double sharp and E double flat"},
        {"Double ♯ or ♮", en, "Double sharp or natural"},
        {"(F♯)", en, "(F sharp)"},
        {"Trompa en Si♭ y Fa♯ 1", es, "Trompa en Si bemol y Fa sostenido 1"},
        {"Mi♭♭ o Re♮.", es, "Mi doble bemol o Re becuadro."},
        {"Cor en Mi♭, do♯♯", fr, "Cor en Mi bémol, do double dièse"},
        {"la♮menor", es, "la becuadro menor"},
        {"C# and Bb stay", en, "C# and Bb stay"},
    };
    for (const auto& [written, words, said] : cases) EXPECT_EQ(MusicAccidentals::say(written, *words), said) << written;
}

}  // namespace
}  // namespace kestrune::tts
