#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "app/transcription/transcription_queue.hpp"

namespace quorvane::ui {

// One transcription job of the shown recording while it waits or runs: a
// phase indicator, what the queue is doing, and "Cancel". No state of its
// own: the section builds rows anew from the queue's list. Main thread only.
class JobRow : public QWidget {
    Q_OBJECT

public:
    using Job = transcription::TranscriptionQueue::Job;

    // `isFirst`: the job is the first of the whole queue, the one that runs next.
    JobRow(const Job& job, bool isFirst, std::function<void()> cancel, QWidget* parent = nullptr);

    // "Starting Whisper…", "PocketSphinx: waiting in the queue", "Whisper: your microphone", ...
    static std::string text(const Job& job, bool isFirst);
};

}  // namespace quorvane::ui
