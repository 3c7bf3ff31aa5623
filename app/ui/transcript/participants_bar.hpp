#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/storage/transcript.hpp"
#include "app/ui/transcript/participant_control.hpp"

namespace quorvane::ui {

// The row of speaker chips above a transcript: "Me" with the user's talk time
// and one control per participant of the other side, through which the user
// renames, merges and confirms or rejects a suggested name. It keeps no state:
// every action goes back to the caller, which rebuilds the bar from the
// edited transcript. Main thread only.
class ParticipantsBar : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(std::int64_t number)> rename;
        std::function<void(std::int64_t from, std::int64_t into)> merge;
        std::function<void(std::int64_t number)> accept;
        std::function<void(std::int64_t number)> reject;
        // Empty: no play buttons.
        std::function<void(const storage::Transcript::Speaker&)> play;
    };

    // `transcript` gives the labels; `participants` are shown in their order;
    // without `mySpeech` there is no "Me" chip.
    ParticipantsBar(const storage::Transcript& transcript, std::vector<storage::Transcript::Participant> participants,
                    std::optional<double> mySpeech, ParticipantTags tags, Actions actions, QWidget* parent = nullptr);
};

}  // namespace quorvane::ui
