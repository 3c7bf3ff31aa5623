// A note of a music score's source written as one word: its name with accidentals, its
// octave marks and its duration ("c'4", "cis''8", "e,4\fermata", "bes'2~"). No reader
// says it: it stays as written on both routes.
//
// Pure function; any thread.
#pragma once

#include <string_view>

namespace verbalith::tn {

// Whether the word opens with a note's name ("a" to "h", accidentals "is"/"es"), one or
// more octave marks of one kind ("'" or ","), a duration (1, 2, 4 ... 128) and then
// no letter or digit; "d'1" is French ("plus d'1 Go"), not a note.
bool is_music_note(std::string_view word);

}  // namespace verbalith::tn
