#include "app/ui/transcript/participant_control.hpp"

#include <cmath>
#include <limits>

namespace quorvane::ui {

std::string ParticipantControl::described(const std::string& name, std::int64_t number, const ParticipantTags& tags) {
    const auto found = tags.find(number);
    if (found == tags.end() || found->second.empty()) return name;
    std::string text = name + " (";
    for (std::size_t i = 0; i < found->second.size(); ++i) text += (i ? ", " : "") + found->second[i];
    return text + ")";
}

std::string ParticipantControl::renameHelp(const storage::Transcript::Participant& participant,
                                           const ParticipantTags& tags) {
    if (participant.name && tags.contains(participant.number))
        return described(*participant.name, participant.number, tags) + ". Rename this speaker";
    return "Rename this speaker";
}

std::string ParticipantControl::percent(double similarity) {
    const double value = std::round(similarity * 100);  // halves away from zero
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return "?";
    return std::to_string(static_cast<int>(value));
}

ParticipantControl ParticipantControl::make(const storage::Transcript::Participant& participant, std::size_t count,
                                            const ParticipantTags& tags) {
    ParticipantControl control;
    if (participant.suggestion && !participant.name) {
        const auto& suggestion = *participant.suggestion;
        const std::string described = ParticipantControl::described(suggestion.name, participant.number, tags);
        control.kind = Kind::suggestion;
        control.help = "Sounds like " + described + " (" + percent(suggestion.similarity) +
                       " % alike). Confirm or correct.";
        control.acceptText = "Yes, This Is " + described;
        control.rejectText = "Not " + suggestion.name;
    } else if (count < 2) {
        control.kind = Kind::button;
        control.help = renameHelp(participant, tags);
    } else {
        control.kind = Kind::menu;
        control.help = renameHelp(participant, tags) + ", or merge it into another one if it's the same person";
    }
    return control;
}

}  // namespace quorvane::ui
