// Chords' names: read aloud on both routes with their parts apart, they come back as the
// one name they are; words that only look like a chord keep their space.
#include <gtest/gtest.h>

#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/chord_name.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(ChordName, ChordsComeBackAsOneNameOnBothRoutes) {
    const char* const cases[] = {
        "Strum Cmaj7 twice.",  "Then play Am7 softly.", "Hold F#7 for a bar.", "Add Bb7 at the end.",
        "Try C#m7 instead.",   "End on Gsus4 here.",    "Use Cadd9 for color.", "A Bdim7 links them.",
        "Play Ebmaj7 slowly.", "Then F#m and C#m follow.", "Go to Abm6 now.",   "(Dm7, G13) repeat.",
    };
    for (const char* written : cases) {
        for (auto route : {roro_tn_normalize_sentence_lang, roro_tn_fst}) {
            const std::string spoken = take(route(written, "en"));
            EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "en")), written) << spoken;
        }
    }
}

TEST(ChordName, GluesOnlyWhatWasSaidAsAChord) {
    using verbalith::itn::en::chord_name::join_chord_names;
    struct Row {
        const char *written, *spoken, *joined;
    };
    const Row rows[] = {
        {"Cmaj 7 now", "Cmaj seven now", "Cmaj7 now"},
        {"F # 7 now", "F hash seven now", "F#7 now"},
        {"C# m 7 now", "C hash m seven now", "C#m7 now"},
        {"C#m 7 now", "C#m seven now", "C#m7 now"},
        {"C# m, then", "C hash m, then", "C#m, then"},
        {"Add 7 eggs", "Add seven eggs", "Add 7 eggs"},          // no chord's quality
        {"Dim 7 lights", "Dim seven lights", "Dim 7 lights"},
        {"Cmajor 7 here", "Cmajor seven here", "Cmajor 7 here"},
        {"Am 8 here", "Am eight here", "Am 8 here"},             // no chord adds an octave
        {"Bb 7 here", "B b seven here", "Bb 7 here"},            // not said as the name
        {"C# major", "C hash major", "C# major"},
        {"H # 7 now", "H hash seven now", "H # 7 now"},          // no note's letter
    };
    for (const Row& row : rows) EXPECT_EQ(join_chord_names(row.written, row.spoken), row.joined) << row.written;
}

}  // namespace
