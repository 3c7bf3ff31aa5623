#include <gtest/gtest.h>

#include "app/transcription/whisper_language.hpp"
#include "app/ui/transcript/transcript_choice.hpp"

namespace quorvane::ui {
namespace {

using transcription::EngineKind;
using Ref = TranscriptChoice::Ref;

TEST(TranscriptChoice, TheSystemEngineStandsInWhileTheWhisperModelIsMissing) {
    EXPECT_EQ(TranscriptChoice::engine(EngineKind::whisper, true), EngineKind::whisper);
    EXPECT_EQ(TranscriptChoice::engine(EngineKind::whisper, false), EngineKind::apple);
    EXPECT_EQ(TranscriptChoice::engine(EngineKind::apple, true), EngineKind::apple);
}

TEST(TranscriptChoice, TheLanguageOfTheCallComesFromBothPreferences) {
    struct Case { const char* language; const char* enabled; std::optional<std::string> current; bool systemCanRun; };
    const Case cases[] = {
        {"auto", "en,de", std::nullopt, true},  // auto-detection counts as English
        {"auto", "de", "de", false},            // auto needs two languages
        {"fr", "en,de", "en", true},            // not enabled: the first enabled one
        {"de", "en,de", "de", false},
        {"en", "xx,,", "en", true},             // nothing known left: English
    };
    for (const Case& c : cases) {
        const auto current = transcription::WhisperLanguage::current(c.language, c.enabled);
        EXPECT_EQ(current, c.current) << c.language << " with " << c.enabled;
        EXPECT_EQ(TranscriptChoice::systemEngineCanRun(current), c.systemCanRun) << c.language << " with " << c.enabled;
    }
}

TEST(TranscriptChoice, TheChosenRunIsShownWhenTheRecordingHasItElseTheNewest) {
    std::vector<Ref> refs(3);
    for (Ref& ref : refs) ref.id = platform::Uuid::random();
    EXPECT_EQ(TranscriptChoice::shownRef(refs, std::nullopt)->id, refs[2].id);
    EXPECT_EQ(TranscriptChoice::shownRef(refs, refs[0].id)->id, refs[0].id);
    EXPECT_EQ(TranscriptChoice::shownRef(refs, platform::Uuid::random())->id, refs[2].id) << "another recording's run";
    EXPECT_EQ(TranscriptChoice::shownRef({}, refs[0].id), std::nullopt);
}

TEST(TranscriptChoice, RunsAreNamedByEngineLanguageAndDate) {
    Ref ref;
    ref.createdAt = platform::Date(std::chrono::seconds(1772532000));  // 2026-03-03 10:00 UTC
    struct Case { const char* engine; std::optional<std::string> locale; const char* title; EngineKind retry; };
    const Case cases[] = {
        {"osmilune:large-v3-v20240930_turbo_632MB", "pt_BR", "Whisper · Portuguese · ", EngineKind::whisper},
        {"apple-speechtranscriber", "en-US", "PocketSphinx · English · ", EngineKind::apple},
        {"apple-speechtranscriber", std::nullopt, "PocketSphinx · ", EngineKind::apple},
        {"X", "zz", "X · zz · ", EngineKind::whisper},
    };
    for (const Case& c : cases) {
        ref.engine = c.engine;
        ref.locale = c.locale;
        const std::string title = TranscriptChoice::runTitle(ref);
        EXPECT_TRUE(title.starts_with(c.title)) << title;
        EXPECT_NE(title.find("2026"), std::string::npos) << title;
        EXPECT_EQ(TranscriptChoice::retryEngine(ref), c.retry) << c.engine;
    }
}

}  // namespace
}  // namespace quorvane::ui
