// A chord's name said with its parts apart ("Cmaj seven", "Bb seven", "F hash seven",
// "C hash m seven"), which the written-back sentence leaves spaced ("Cmaj 7", "F # 7",
// "C# m 7"): written as the one name it is ("Cmaj7", "Bb7", "F#7", "C#m7", "C#m").
//
// Pure functions over constant lists; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::en::chord_name {

// `sentence` with each chord's name glued whose parts `spoken` said: a note's capital
// (A to G), its flat or sharp, a quality ("m", "maj", "dim", "sus", ...) and the
// interval of its added note (2 to 13). A note alone before a number ("G 7") is left
// to the code readers, and a word that only looks like a chord stays apart where
// `spoken` did not say the chord's parts.
std::string join_chord_names(std::string sentence, std::string_view spoken);

}  // namespace verbalith::itn::en::chord_name
