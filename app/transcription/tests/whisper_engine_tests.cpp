#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/silero_vad.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/whisper_engine.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::transcription {
namespace {

osmilune::TranscriptionSegment whisperSegment(float start, float end, std::string text, float avgLogprob = 0,
                                              std::optional<std::vector<osmilune::WordTiming>> words = std::nullopt) {
    osmilune::TranscriptionSegment segment;
    segment.start = start;
    segment.end = end;
    segment.text = std::move(text);
    segment.avgLogprob = avgLogprob;
    segment.noSpeechProb = 0.1f;
    segment.words = std::move(words);
    return segment;
}

osmilune::WordTiming word(std::string text, float start, float end) {
    osmilune::WordTiming timing;
    timing.word = std::move(text);
    timing.start = start;
    timing.end = end;
    return timing;
}

// Stands in for the loaded Whisper engine: answers every range with one
// result holding the prepared segments, and keeps what it was given.
struct StandInRuntime : WhisperEngine::Runtime {
    struct Record {
        std::vector<std::size_t> audioSizes;
        std::vector<std::string> languages;
        int detections = 0;
        int loads = 0;
    };
    std::shared_ptr<Record> record;
    std::vector<osmilune::TranscriptionSegment> answer;
    std::function<void()> duringRange;

    std::string detectLanguage(const std::vector<float>&, std::stop_token) override {
        ++record->detections;
        return "de";
    }
    WhisperEngine::RangeTranscription transcribe(const std::vector<float>& audio,
                                                 const osmilune::DecodingOptions& options,
                                                 const std::function<std::optional<bool>()>&,
                                                 std::stop_token) override {
        record->audioSizes.push_back(audio.size());
        record->languages.push_back(options.language.value_or("?"));
        if (duringRange) duringRange();
        return {{std::make_shared<osmilune::TranscriptionResult>("", answer, options.language.value_or(""),
                                                                 osmilune::TranscriptionTimings{})},
                {}};
    }
};

class WhisperEngineTest : public testing::Test {
protected:
    // One probability per 4,096-sample chunk: speech where `speech` says so.
    WhisperEngine engine(std::vector<float> probabilities, std::optional<std::string> language = "en") {
        return WhisperEngine(
            "/models/whisper", "/models", std::move(language),
            [this](const std::filesystem::path& folder, const std::filesystem::path& base, bool prewarm) {
                ++record->loads;
                if (loadError) throw std::runtime_error(*loadError);
                EXPECT_EQ(folder, "/models/whisper");
                EXPECT_EQ(base, "/models");
                EXPECT_FALSE(prewarm);
                auto runtime = std::make_unique<StandInRuntime>();
                runtime->record = record;
                runtime->answer = answer;
                runtime->duringRange = duringRange;
                return runtime;
            },
            [probabilities](std::span<const float>, std::stop_token) { return probabilities; }, preferences);
    }

    platform::TemporaryFolder folder;
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    std::shared_ptr<StandInRuntime::Record> record = std::make_shared<StandInRuntime::Record>();
    std::vector<osmilune::TranscriptionSegment> answer = {whisperSegment(1.0f, 2.5f, "<|startoftranscript|> Hello there.")};
    std::function<void()> duringRange;
    std::optional<std::string> loadError;
    test_support::AppLogLines transcriptionLog{"transcription"};
};

TEST_F(WhisperEngineTest, ATrackOfSilenceLoadsNoModelAndReportsNoProgress) {
    int reports = 0;
    const std::vector<float> samples(16000 * 5, 0.0f);
    const auto segments = engine(std::vector<float>(20, 0.0f)).transcribe(samples, [&](double) { ++reports; });
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(record->loads, 0);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(transcriptionLog.messages().back(), "whisper: 0 speech ranges, 0s of 5s (VAD <private>)");
}

// A model that fails to load says so in a sentence of its own; the engine's words go to the log.
TEST_F(WhisperEngineTest, AModelThatFailsToLoadIsSaidPlainlyAndLoggedInFull) {
    loadError = "model.mil line 2, op 'const': unreadable weights";
    std::vector<float> probabilities(20, 0.99f);
    const std::vector<float> samples(probabilities.size() * 4096, 0.0f);
    try {
        engine(probabilities).transcribe(samples, [](double) {});
        FAIL() << "transcribed without a model";
    } catch (const TranscriptionError& error) {
        EXPECT_STREQ(error.what(), "The Whisper model couldn't be loaded.");
    }
    EXPECT_TRUE(transcriptionLog.contains(
        "error: whisper model couldn't be loaded: model.mil line 2, op 'const': unreadable weights"));
}

TEST_F(WhisperEngineTest, TranscribesEachRangeOnItsOwnTimedFromTheTrackStart) {
    // Two stretches of speech far apart: two ranges.
    std::vector<float> probabilities(60, 0.0f);
    for (int i = 10; i < 14; ++i) probabilities[i] = 0.99f;
    for (int i = 40; i < 52; ++i) probabilities[i] = 0.99f;
    const std::vector<float> samples(probabilities.size() * 4096, 0.0f);
    const auto ranges = SileroVAD::speechRanges(probabilities, static_cast<std::int64_t>(samples.size()), {});
    ASSERT_EQ(ranges.size(), 2u);

    std::vector<double> reports;
    const auto segments = engine(probabilities).transcribe(samples, [&](double p) { reports.push_back(p); });
    EXPECT_EQ(record->loads, 1);
    ASSERT_EQ(record->audioSizes.size(), 2u);
    EXPECT_EQ(record->audioSizes[0], static_cast<std::size_t>(ranges[0].end - ranges[0].start));
    EXPECT_EQ(record->languages, (std::vector<std::string>{"en", "en"}));
    EXPECT_EQ(record->detections, 0);

    ASSERT_EQ(segments.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const double offset = static_cast<double>(ranges[i].start) / 16000;
        EXPECT_DOUBLE_EQ(segments[i].start, offset + 1.0);
        EXPECT_DOUBLE_EQ(segments[i].end, offset + 2.5);
        EXPECT_EQ(segments[i].text, "Hello there.");
        EXPECT_EQ(segments[i].language, "en");
        EXPECT_FLOAT_EQ(*segments[i].confidence, 1.0f);
    }
    const double first = static_cast<double>(ranges[0].end - ranges[0].start);
    const double total = first + static_cast<double>(ranges[1].end - ranges[1].start);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_DOUBLE_EQ(reports[0], first / total);
    EXPECT_DOUBLE_EQ(reports[1], 1.0);
    const auto lines = transcriptionLog.messages();
    EXPECT_EQ(lines.back(), "whisper range " + std::to_string(ranges[1].start / 16000) + "s+" +
                                std::to_string((ranges[1].end - ranges[1].start) / 16000) +
                                "s: language en, 1 results, 1 segments, 1 with text");
}

TEST_F(WhisperEngineTest, WithoutALanguageEachRangeIsDetected) {
    std::vector<float> probabilities(20, 0.0f);
    for (int i = 5; i < 10; ++i) probabilities[i] = 0.99f;
    const auto segments =
        engine(probabilities, std::nullopt).transcribe(std::vector<float>(20 * 4096, 0.0f), [](double) {});
    EXPECT_EQ(record->detections, 1);
    EXPECT_EQ(record->languages, std::vector<std::string>{"de"});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].language, "de");
}

TEST_F(WhisperEngineTest, AStopBetweenRangesEndsBeforeTheNextRange) {
    std::vector<float> probabilities(60, 0.0f);
    for (int i = 10; i < 14; ++i) probabilities[i] = 0.99f;
    for (int i = 40; i < 52; ++i) probabilities[i] = 0.99f;
    std::stop_source source;
    duringRange = [&] { source.request_stop(); };
    EXPECT_THROW(engine(probabilities).transcribe(std::vector<float>(60 * 4096, 0.0f), [](double) {}, source.get_token()),
                 CancellationError);
    EXPECT_EQ(record->audioSizes.size(), 1u);
}

struct ThresholdCase {
    std::optional<double> stored;
    float expected;
};
class WhisperVadThreshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(WhisperVadThreshold, UsesOnlyValuesBetweenZeroAndOne) {
    platform::TemporaryFolder folder;
    platform::Preferences preferences(folder.path() / "preferences.json");
    if (GetParam().stored) preferences.set(WhisperEngine::vadThresholdKey, *GetParam().stored);
    EXPECT_FLOAT_EQ(WhisperEngine::vadThreshold(preferences), GetParam().expected) << GetParam().stored.value_or(-99);
}

INSTANTIATE_TEST_SUITE_P(Values, WhisperVadThreshold,
                         testing::Values(ThresholdCase{std::nullopt, 0.85f}, ThresholdCase{0.0, 0.85f},
                                         ThresholdCase{1.0, 0.85f}, ThresholdCase{1.5, 0.85f},
                                         ThresholdCase{-0.2, 0.85f}, ThresholdCase{0.5, 0.5f},
                                         ThresholdCase{std::nan(""), 0.85f}, ThresholdCase{1e300, 0.85f},
                                         ThresholdCase{-1e300, 0.85f}, ThresholdCase{1e-300, 0.85f}));

struct CleanCase {
    const char* text;
    const char* cleaned;
};
class WhisperCleanedText : public testing::TestWithParam<CleanCase> {};

TEST_P(WhisperCleanedText, RemovesSpecialTokensAndTrims) {
    EXPECT_EQ(WhisperEngine::cleanedText(GetParam().text), GetParam().cleaned) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Values, WhisperCleanedText,
                         testing::Values(CleanCase{"<|startoftranscript|> Hi there.<|notimestamps|>", "Hi there."},
                                         CleanCase{"<|en|><|0.00|>  \n", ""}, CleanCase{"  ", ""},
                                         CleanCase{"a <| b |> c", "a  c"},
                                         CleanCase{"x <|a|b|> y", "x <|a|b|> y"}, CleanCase{"<|", "<|"}));

TEST(WhisperRawSegment, ConvertsWordsConfidenceAndTimes) {
    const auto segment = WhisperEngine::rawSegment(
        whisperSegment(1.0f, 2.0f, " Hi you", -0.69315f,
                       std::vector<osmilune::WordTiming>{word("<|notimestamps|>", 0, 0), word(" Hi", 1.0f, 1.5f),
                                                         word(" you", 1.5f, 2.0f)}),
        "en", 3.0);
    ASSERT_TRUE(segment);
    EXPECT_NEAR(*segment->confidence, 0.5f, 1e-4);
    EXPECT_EQ(segment->noSpeechProb, 0.1f);
    EXPECT_EQ(segment->words, (std::vector<RawSegment::Word>{{" Hi", 4.0, 4.5}, {" you", 4.5, 5.0}}));

    const auto onlyTokens = WhisperEngine::rawSegment(
        whisperSegment(0, 1, "Hi", 0, std::vector<osmilune::WordTiming>{word("<|notimestamps|>", 0, 0)}), "en", 0);
    ASSERT_TRUE(onlyTokens);
    ASSERT_TRUE(onlyTokens->words);
    EXPECT_TRUE(onlyTokens->words->empty());
    EXPECT_FALSE(WhisperEngine::rawSegment(whisperSegment(0, 1, "Hi"), "en", 0)->words);
    EXPECT_FALSE(WhisperEngine::rawSegment(whisperSegment(0, 1, "<|en|> "), "en", 0));
}

// Nothing that is not a finite number reaches the transcript, which could not be written.
TEST(WhisperRawSegment, DropsOrClampsValuesThatAreNotFinite) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        osmilune::TranscriptionSegment segment;
        double start, end;
        bool confidence, noSpeechProb;
        std::vector<RawSegment::Word> words;
    };
    auto withNoSpeech = [](osmilune::TranscriptionSegment segment, float value) {
        segment.noSpeechProb = value;
        return segment;
    };
    const std::vector<osmilune::WordTiming> words = {word(" a", 1.0f, nan), word(" b", 1.2f, 1.5f), word(" c", infinity, 2.0f)};
    const Case cases[] = {
        {"not a number log probability", whisperSegment(1, 2, "Hi", nan), 4, 5, false, true, {}},
        {"log probability that overflows", whisperSegment(1, 2, "Hi", infinity), 4, 5, false, true, {}},
        {"no-speech probability", withNoSpeech(whisperSegment(1, 2, "Hi", -0.5f), nan), 4, 5, true, false, {}},
        {"segment times", whisperSegment(nan, infinity, "Hi", -0.5f), 3, 3, true, true, {}},
        {"word times", whisperSegment(1, 2, "a b c", -0.5f, words), 4, 5, true, true, {{" b", 4.2, 4.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segment = WhisperEngine::rawSegment(c.segment, "en", 3.0);
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->start, c.start);
        EXPECT_EQ(segment->end, c.end);
        EXPECT_EQ(segment->confidence.has_value(), c.confidence);
        EXPECT_EQ(segment->noSpeechProb.has_value(), c.noSpeechProb);
        if (c.segment.words) {
            ASSERT_TRUE(segment->words);
            ASSERT_EQ(segment->words->size(), c.words.size());
            for (std::size_t i = 0; i < c.words.size(); ++i) {
                EXPECT_EQ((*segment->words)[i].text, c.words[i].text);
                EXPECT_NEAR((*segment->words)[i].start, c.words[i].start, 1e-6);
                EXPECT_NEAR((*segment->words)[i].end, c.words[i].end, 1e-6);
            }
        }
        EXPECT_NO_THROW(platform::writeJson(segment->toJson()));
    }
}

TEST(WhisperDecodingOptions, AskForWordTimingsWithTheGivenLanguage) {
    const auto options = WhisperEngine::decodingOptions("de");
    EXPECT_EQ(options.language, "de");
    EXPECT_TRUE(options.wordTimestamps);
    EXPECT_FALSE(options.detectLanguage);
    EXPECT_TRUE(options.usePrefillPrompt);
    EXPECT_EQ(options.sampleLength, 224);
    EXPECT_EQ(options.chunkingStrategy, osmilune::ChunkingStrategy::vad);
    EXPECT_EQ(options.task, osmilune::DecodingTask::transcribe);
}

}  // namespace
}  // namespace quorvane::transcription
