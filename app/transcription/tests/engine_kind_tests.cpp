#include <gtest/gtest.h>

#include "app/transcription/engine_kind.hpp"
#include "app/transcription/transcription_error.hpp"

namespace quorvane::transcription {
namespace {

TEST(EngineKindFromID, MatchesExactlyTheTwoStoredIds) {
    const std::pair<const char*, std::optional<EngineKind>> cases[] = {
        {"osmilune:large-v3-v20240930_turbo_632MB", EngineKind::whisper},
        {"apple-speechtranscriber", EngineKind::apple},
        {"Apple-SpeechTranscriber", std::nullopt},
        {"osmilune:large-v3-v20240930_turbo_632MB ", std::nullopt},
        {"osmilune:large-v3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, kind] : cases) EXPECT_EQ(engineKind(id), kind) << id;
}

TEST(TranscriptionErrorTest, WhatIsTheDescriptionUnchanged) {
    const TranscriptionError error(std::string("Couldn't read “mic.m4a”."));
    EXPECT_STREQ(error.what(), "Couldn't read “mic.m4a”.");
    EXPECT_EQ(error.errorDescription, "Couldn't read “mic.m4a”.");
    EXPECT_FALSE(TranscriptionError(std::nullopt).errorDescription);
    EXPECT_STRNE(TranscriptionError(std::nullopt).what(), "");
}

}  // namespace
}  // namespace quorvane::transcription
