#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/storage/transcript.hpp"

namespace quorvane::ui {

// The tags of the person behind each participant, by participant number.
using ParticipantTags = std::map<std::int64_t, std::vector<std::string>>;

// What the participants bar offers for one participant: which kind of control,
// its tooltip and its item texts. Widget-free so every rule is tested alone.
struct ParticipantControl {
    enum class Kind {
        suggestion,  // a pending suggested name: a menu to confirm or correct it
        button,      // the only participant: a click renames
        menu,        // one of several: a click renames, the menu also merges
    };

    Kind kind = Kind::button;
    std::string help;
    // For a suggestion: "Yes, This Is <name (tags)>" and "Not <name>".
    std::string acceptText;
    std::string rejectText;

    // `count` is the number of participants the bar shows. A named
    // participant never gets the suggestion menu.
    static ParticipantControl make(const storage::Transcript::Participant& participant, std::size_t count,
                                   const ParticipantTags& tags);

    // The name, then " (T1, T2)" when the participant's person has tags.
    static std::string described(const std::string& name, std::int64_t number, const ParticipantTags& tags);
    static std::string renameHelp(const storage::Transcript::Participant& participant, const ParticipantTags& tags);
    // Similarity × 100 rounded half away from zero; "?" for a value no whole
    // number can show.
    static std::string percent(double similarity);
};

}  // namespace quorvane::ui
