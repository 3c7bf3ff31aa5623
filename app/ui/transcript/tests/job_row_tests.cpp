#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "app/ui/transcript/job_row.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using Job = JobRow::Job;
using Phase = Job::Phase;
using transcription::EngineKind;
using Speaker = storage::Transcript::Speaker;

Job job(EngineKind engine, Phase phase) {
    Job job;
    job.engine = engine;
    job.phase = phase;
    return job;
}

TEST(JobRow, SaysWhatTheQueueDoes) {
    struct Case { Job job; bool isFirst; const char* text; };
    const Case cases[] = {
        {job(EngineKind::whisper, Phase::queued()), true, "Starting Whisper…"},
        {job(EngineKind::apple, Phase::queued()), true, "Starting PocketSphinx…"},
        {job(EngineKind::whisper, Phase::queued()), false, "Whisper: waiting in the queue"},
        {job(EngineKind::apple, Phase::queued()), false, "PocketSphinx: waiting in the queue"},
        {job(EngineKind::whisper, Phase::waitingForModel()), true,
         "Preparing the Whisper model (about 10 minutes after an update)…"},
        {job(EngineKind::whisper, Phase::transcribing(Speaker::me(), 0.5)), true, "Whisper: your microphone"},
        {job(EngineKind::apple, Phase::transcribing(Speaker::others(), 0.1)), true, "PocketSphinx: other participants"},
        {job(EngineKind::whisper, Phase::diarizing(0.2)), true, "Telling the other participants apart"},
    };
    for (const Case& c : cases) EXPECT_EQ(JobRow::text(c.job, c.isFirst), c.text);
}

TEST(JobRow, ShowsProgressAndCancelsInEveryPhase) {
    for (const Phase phase : {Phase::queued(), Phase::waitingForModel(), Phase::transcribing(Speaker::me(), 0.5),
                              Phase::diarizing(0.25)}) {
        int cancelled = 0;
        JobRow row(job(EngineKind::whisper, phase), false, [&] { ++cancelled; });
        row.show();
        const auto* bar = row.findChild<QProgressBar*>();
        switch (phase.kind) {
        case Phase::Kind::queued:
            EXPECT_EQ(bar, nullptr);
            EXPECT_EQ(row.findChild<QLabel*>()->accessibleName(), "clock");
            break;
        case Phase::Kind::waitingForModel:
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->maximum(), 0) << "a busy indicator";
            break;
        case Phase::Kind::transcribing:
        case Phase::Kind::diarizing:
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->width(), 120);
            EXPECT_DOUBLE_EQ(double(bar->value()) / bar->maximum(), phase.progress);
            EXPECT_FALSE(bar->isTextVisible());
            break;
        }
        ASSERT_TRUE(test_support::widgets::clickButton(row, "Cancel"));
        EXPECT_EQ(cancelled, 1);
    }
}

}  // namespace
}  // namespace quorvane::ui
