// The sliding-window configuration, updates and errors, and the rules that keep its confirmed
// and volatile transcript text.
#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/sliding_window/sliding_window_transcript.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using kestrune::testing::errorOf;

TEST(SlidingWindowAsrConfigTest, PresetsWindowsAndValidation) {
    for (const auto& config : {SlidingWindowAsrConfig::defaultConfig(), SlidingWindowAsrConfig::streaming()}) {
        EXPECT_EQ(config.windowSamples(), 240000);
        EXPECT_NO_THROW(config.validate());
    }
    EXPECT_EQ(SlidingWindowAsrConfig::streaming().confirmationThreshold, 0.8);
    SlidingWindowAsrConfig tooLong;
    tooLong.chunkSeconds = 12;
    EXPECT_EQ(errorOf([&] { tooLong.validate(); }),
              "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 16.0s (256000 samples) "
              "exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");
    try {
        tooLong.validate();
    } catch (const SlidingWindowAsrError& error) {
        EXPECT_EQ(error.kind(), SlidingWindowAsrError::Kind::invalidConfiguration);
    }
    EXPECT_EQ(SlidingWindowAsrConfig::custom(1.5, 0.7).hypothesisChunkSeconds, 0.75);
    EXPECT_EQ(SlidingWindowAsrConfig::custom(4.0, 0.7).hypothesisChunkSeconds, 1.0);
    EXPECT_EQ(SlidingWindowAsrConfig::custom(4.0, 0.7).confirmationThreshold, 0.7);
    SlidingWindowAsrConfig tiny = SlidingWindowAsrConfig::defaultConfig();
    tiny.leftContextSeconds = 0.00003;
    EXPECT_EQ(tiny.windowSamples(), 208000);

    const auto withLanguage = SlidingWindowAsrConfig::defaultConfig().applying(std::optional(Language::english));
    EXPECT_EQ(withLanguage.language, Language::english);
    EXPECT_EQ(withLanguage.applying(std::optional<Language>()).language, std::nullopt);
    const auto decoder = SlidingWindowAsrConfig::defaultConfig().asrConfig().tdtConfig;
    EXPECT_EQ(decoder.blankId, 8192);
    EXPECT_EQ(decoder.maxSymbolsPerStep, 10);
    EXPECT_EQ(decoder.durationBins, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    TdtConfig other;
    other.blankId = 1024;
    EXPECT_EQ(SlidingWindowAsrConfig::defaultConfig().applying(other).asrConfig().tdtConfig.blankId, 1024);
}

TEST(SlidingWindowAsrConfigTest, ErrorsAndUpdates) {
    EXPECT_STREQ(SlidingWindowAsrError::streamAlreadyExists(AudioSource::microphone).what(),
                 "A stream already exists for source: microphone");
    EXPECT_STREQ(SlidingWindowAsrError::streamAlreadyExists(AudioSource::system).what(),
                 "A stream already exists for source: system");
    EXPECT_STREQ(SlidingWindowAsrError::modelProcessingFailed(std::runtime_error("boom")).what(),
                 "Model processing failed: boom");
    EXPECT_STREQ(SlidingWindowAsrError::modelsNotLoaded().what(), "ASR models have not been loaded");
    EXPECT_STREQ(SlidingWindowAsrError::bufferOverflow().what(), "Audio buffer overflow occurred");
    SlidingWindowTranscriptionUpdate update;
    update.tokenTimings = {{" hel", 1, 0, 0.08, 1}, {"lo", 2, 0.08, 0.16, 1}};
    EXPECT_EQ(update.tokens(), (std::vector<std::string>{" hel", "lo"}));
}

class SlidingWindowTranscriptTest : public ::testing::Test {
protected:
    void window(const std::string& text, bool confirmed) {
        transcript.update(text, 0.9f, confirmed, 12.0, config, logger);
    }
    kestrune::testing::CapturedLog captured;
    AppLogger logger{"SlidingWindowAsrManager"};
    SlidingWindowAsrConfig config;
    SlidingWindowTranscript transcript;
};

TEST_F(SlidingWindowTranscriptTest, ConfirmedWindowsPromoteThePendingText) {
    window("a", false);
    window("b", false);
    EXPECT_EQ(transcript.volatileTranscript, "a b");
    window("c", true);
    EXPECT_EQ(transcript.confirmedTranscript, "a b");
    EXPECT_EQ(transcript.volatileTranscript, "c");
    window("d", true);
    EXPECT_EQ(transcript.confirmedTranscript, "a b c");
    EXPECT_EQ(transcript.volatileTranscript, "d");
    window("", false);
    EXPECT_EQ(transcript.volatileTranscript, "d");
    window("", true);
    EXPECT_EQ(transcript.confirmedTranscript, "a b c d");
    EXPECT_EQ(transcript.volatileTranscript, "");
    window("e", true);
    EXPECT_EQ(transcript.confirmedTranscript, "a b c d");
    EXPECT_EQ(transcript.volatileTranscript, "e");
}

TEST_F(SlidingWindowTranscriptTest, ConfirmationNeedsConfidenceAndContext) {
    EXPECT_FALSE(SlidingWindowTranscript::shouldConfirm(0.9f, 9.5, config));
    EXPECT_TRUE(SlidingWindowTranscript::shouldConfirm(0.9f, 10.5, config));
    EXPECT_FALSE(SlidingWindowTranscript::shouldConfirm(0.8f, 10.5, config));
    transcript.update("x", 0.9f, false, 9.5, config, logger);
    transcript.update("y", 0.5f, false, 10.5, config, logger);
    transcript.update("z", 1.0f, true, 10.5, config, logger);
    const auto messages = captured.log().messages();
    const std::vector<std::string> expected = {
        "VOLATILE (0.9): insufficient context (9.5s) - updated volatile 'x'",
        "VOLATILE (0.5): low confidence - updated volatile 'y'",
        "CONFIRMED (1.0, 10.5s context): promoted to confirmed; new volatile 'z'"};
    for (const auto& line : expected)
        EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << line;
}

TEST_F(SlidingWindowTranscriptTest, TakenBackTextIsCutAsAWholeWord) {
    struct Row {
        const char* volatileText;
        const char* confirmedText;
        std::optional<std::string> lastWord;
        const char* removed;
        const char* volatileAfter;
        const char* confirmedAfter;
    };
    const Row rows[] = {
        {"say hello", "", std::nullopt, "hello", "say", ""},
        {"hello", "ok", std::nullopt, "hello", "", "ok"},
        {"othello", "we said hello", std::nullopt, "hello", "othello", "we said"},
        {"othello", "hello", std::nullopt, "hello", "othello", ""},
        {"x", "we use SQL", std::string("SQL"), "sequel", "x", "we use"},
        {"x", "y", std::string("SQL"), "sequel", "x", "y"},
        {"say hello", "", std::nullopt, "", "say hello", ""},
    };
    for (const auto& row : rows) {
        SlidingWindowTranscript text{row.confirmedText, row.volatileText, row.lastWord};
        text.removeTakenBack(row.removed);
        EXPECT_EQ(text.volatileTranscript, row.volatileAfter) << row.volatileText << " / " << row.removed;
        EXPECT_EQ(text.confirmedTranscript, row.confirmedAfter) << row.confirmedText << " / " << row.removed;
    }
}

TEST(SlidingWindowTranscriptStaticsTest, WordsAndFrames) {
    using T = SlidingWindowTranscript;
    EXPECT_EQ(T::appendingVolatile("", "x"), "x");
    EXPECT_EQ(T::appendingVolatile("a", ""), "a");
    EXPECT_EQ(T::appendingVolatile("", ""), "");
    EXPECT_EQ(T::appendingVolatile("a", "b"), "a b");
    const std::vector<std::int64_t> frames = {0, 5};
    EXPECT_EQ(T::applyGlobalFrameOffset(frames, 1279), frames);
    EXPECT_EQ(T::applyGlobalFrameOffset(frames, -1279), frames);
    EXPECT_EQ(T::applyGlobalFrameOffset(frames, 1280), (std::vector<std::int64_t>{1, 6}));
    EXPECT_EQ(T::applyGlobalFrameOffset(frames, 144000), (std::vector<std::int64_t>{112, 117}));
    EXPECT_TRUE(T::applyGlobalFrameOffset({}, 144000).empty());

    VocabularyRescorer::RescoringResult replacement;
    replacement.originalWord = "Sequel,";
    replacement.replacementWord = "SQL";
    replacement.shouldReplace = true;
    EXPECT_EQ(T::renderedLastWord("we use sequel", "we use SQL", {replacement}), "SQL");
    EXPECT_EQ(T::renderedLastWord("we use sequel", "we use SQL", {}), "SQL");
    EXPECT_EQ(T::renderedLastWord("", "we use SQL", {replacement}), std::nullopt);
    replacement.replacementWord = "";
    EXPECT_EQ(T::renderedLastWord("we use sequel", "we use Sequel", {replacement}), "Sequel");
    replacement.shouldReplace = false;
    replacement.replacementWord = "SQL";
    EXPECT_EQ(T::renderedLastWord("we use sequel", "we use sequel", {replacement}), "sequel");
}

}  // namespace
}  // namespace kestrune::asr
