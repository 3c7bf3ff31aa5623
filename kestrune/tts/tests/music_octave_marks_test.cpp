#include <gtest/gtest.h>

#include "kestrune/tts/shared/music_octave_marks.hpp"

namespace kestrune::tts {
namespace {

struct OctaveMarkCase {
    const char* written;
    const MusicOctaveMarks::Words* words;
    const char* said;
};

// Each mark after its number, alone, as the words given; a number or mark that is part of
// something else stays.
TEST(MusicOctaveMarks, SaysEachMarkAsMusiciansDo) {
    const auto* it = &MusicOctaveMarks::italian;
    const auto* es = &MusicOctaveMarks::spanish;
    const OctaveMarkCase cases[] = {
        {"Ligne 8va alta", it, "Ligne ottava alta"},
        {"8va bassa, 8vb", it, "ottava bassa, ottava bassa"},
        {"15ma alta et 15mb", it, "quindicesima alta et quindicesima bassa"},
        {"(22ma) et 22mb.", it, "(ventiduesima) et ventiduesima bassa."},
        {"Línea de 8va alta, la 8va edición y 8vb", es, "Línea de octava alta, la octava edición y octava baja"},
        {"15ma alta y 22mb", es, "decimoquinta alta y vigesimosegunda baja"},
        {"3.8va 18va 8vam A8va 16ma", es, "3.8va 18va 8vam A8va 16ma"},
        {"Un texto sin marcas: 8 va, 20 m", es, "Un texto sin marcas: 8 va, 20 m"},
    };
    for (const auto& [written, words, said] : cases) EXPECT_EQ(MusicOctaveMarks::say(written, *words), said) << written;
}

}  // namespace
}  // namespace kestrune::tts
