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
        {"C# and Bb stay", en, "C sharp and Bb stay"},
    };
    for (const auto& [written, words, said] : cases) EXPECT_EQ(MusicAccidentals::say(written, *words), said) << written;
}

// A number sign after a note's name, or a language named after one, is its sharp; Spanish and
// French also name the notes Do to Si. A sign touching a letter or digit after it, or a name
// glued to a word before, stays.
TEST(MusicAccidentals, SaysANumberSignAfterANotesNameAsItsSharp) {
    const auto* en = &MusicAccidentals::english;
    const auto* es = &MusicAccidentals::spanish;
    const auto* fr = &MusicAccidentals::french;
    const AccidentalCase cases[] = {
        {"Programa en C# con Mono.", es, "Programa en C sharp con Mono."},
        {"Escribe J# y F# en .NET", es, "Escribe J sharp y F sharp en .NET"},
        {"El acorde de C# suena", es, "El acorde de C sostenido suena"},
        {"Toca F# mayor", es, "Toca F sostenido mayor"},
        {"Un accord de F# majeur", fr, "Un accord de F dièse majeur"},
        {"Développez en F# avec Mono", fr, "Développez en F sharp avec Mono"},
        {"La etiqueta #C# queda", es, "La etiqueta #C# queda"},
        {"La escala de Fa# mayor y Sol#.", es, "La escala de Fa sostenido mayor y Sol sostenido."},
        {"El lenguaje «F#» es funcional.", es, "El lenguaje «F sharp» es funcional."},
        {"Jouez un do# puis un ré#.", fr, "Jouez un do dièse puis un ré dièse."},
        {"Utilisez C# ou Java.", fr, "Utilisez C sharp ou Java."},
        {"Play C#, then F#.", en, "Play C sharp, then F sharp."},
        // English names its notes by letters alone: "Do#" stays.
        {"Do# is no note here", en, "Do# is no note here"},
        {"El acorde C#m y la nota C#5.", es, "El acorde C#m y la nota C#5."},
        {"El canal #general y la tecla #.", es, "El canal #general y la tecla #."},
        {"ÉC# y AbC# y 4C#", es, "ÉC# y AbC# y 4C#"},
        {"Le C## est rare", fr, "Le C## est rare"},
    };
    for (const auto& [written, words, said] : cases) EXPECT_EQ(MusicAccidentals::say(written, *words), said) << written;
}

}  // namespace
}  // namespace kestrune::tts
