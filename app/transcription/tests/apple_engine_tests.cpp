#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>

#include "app/postprocess/audio_loader.hpp"
#include "app/transcription/apple_engine.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/tests/transcription_test_support.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::transcription {
namespace {

// Speech in espeak-ng's American English voice, as 16 kHz samples.
std::vector<float> englishSpeech(const std::string& text) { return testing_support::espeakSpeech(text, "en-us", 150); }

// Speech that begins at its first sample: espeak-ng's lead-in silence cut off by sox.
std::vector<float> speechFromFirstSample(const std::string& text) {
    static platform::TemporaryFolder folder("quorvane-onset-");
    static int count = 0;
    const auto spoken = folder.path() / ("spoken-" + std::to_string(++count) + ".wav");
    const auto trimmed = folder.path() / ("trimmed-" + std::to_string(count) + ".wav");
    const std::string command = "espeak-ng -v en-us -s 150 -w '" + spoken.string() + "' '" + text + "' && sox '" +
                                spoken.string() + "' '" + trimmed.string() + "' silence 1 0.005 0.5%";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("espeak-ng or sox failed");
    return postprocess::AudioLoader::load16k(trimmed);
}

std::vector<float> silence(double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * 16000), 0.0f); }

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(AppleEngine, RecognizesEnglishSpeechAsTimedSegmentsWithWords) {
    const auto samples =
        joined({silence(0.5), englishSpeech("hello world"), silence(1.5), englishSpeech("thank you very much")});
    std::vector<double> reports;
    const auto segments = AppleEngine().transcribe(samples, [&](double p) { reports.push_back(p); });

    ASSERT_FALSE(segments.empty());
    std::string all;
    double previousEnd = 0;
    for (const auto& segment : segments) {
        all += segment.text + " ";
        EXPECT_LE(previousEnd, segment.start + 1e-9);
        EXPECT_LT(segment.start, segment.end);
        EXPECT_LE(segment.end, static_cast<double>(samples.size()) / 16000 + 0.05);
        ASSERT_TRUE(segment.words);
        ASSERT_FALSE(segment.words->empty());
        EXPECT_EQ(segment.words->front().text.front() == ' ', false) << segment.text;
        for (std::size_t i = 1; i < segment.words->size(); ++i) {
            EXPECT_EQ((*segment.words)[i].text.front(), ' ') << segment.text;
            EXPECT_LE((*segment.words)[i - 1].start, (*segment.words)[i].start);
        }
        EXPECT_DOUBLE_EQ(segment.start, segment.words->front().start);
        ASSERT_TRUE(segment.confidence);
        EXPECT_GE(*segment.confidence, 0.0f);
        EXPECT_LE(*segment.confidence, 1.0f);
        EXPECT_FALSE(segment.language);
        EXPECT_FALSE(segment.noSpeechProb);
        previousEnd = segment.end;
    }
    // The recognizer is small: its words are checked loosely.
    EXPECT_NE(all.find("hello"), std::string::npos) << all;
    // Two phrases apart by a pause of 1.5 s: two results, timed where the speech is.
    ASSERT_EQ(segments.size(), 2u) << all;
    EXPECT_GE(segments[1].start - segments[0].end, 1.0) << all;
    EXPECT_GE(segments.front().start, 0.3) << "the leading silence is not speech";
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_LE(reports.back(), 1.0);
}

// Each utterance is decoded on its own, yet the decoder's frame numbers run on:
// every word is timed from its own utterance's start.
TEST(AppleEngine, WordsAreTimedWhereTheirSpeechBegins) {
    const auto first = speechFromFirstSample("good morning");
    const auto second = speechFromFirstSample("tell me about the budget");
    auto samples = joined({silence(3.0), first});
    samples.resize(static_cast<std::size_t>(7.5 * 16000), 0.0f);
    samples = joined({samples, second, silence(1.0)});

    const auto segments = AppleEngine().transcribe(samples, [](double) {});

    ASSERT_EQ(segments.size(), 2u);
    const double onsets[] = {3.0, 7.5};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(segments[i].text);
        ASSERT_TRUE(segments[i].words);
        ASSERT_FALSE(segments[i].words->empty());
        EXPECT_NEAR(segments[i].words->front().start, onsets[i], 0.1);
        EXPECT_DOUBLE_EQ(segments[i].start, segments[i].words->front().start);
    }
}

TEST(AppleEngine, SilenceAndNoSamplesGiveNoSegments) {
    int reports = 0;
    EXPECT_TRUE(AppleEngine().transcribe({}, [&](double) { ++reports; }).empty());
    EXPECT_TRUE(AppleEngine().transcribe(silence(2), [&](double) { ++reports; }).empty());
    EXPECT_EQ(reports, 0);
}

TEST(AppleEngine, WithoutTheEnglishModelTheCallFails) {
    platform::TemporaryFolder empty;
    try {
        AppleEngine(empty.path()).transcribe(silence(1), [](double) {});
        FAIL() << "expected an error";
    } catch (const TranscriptionError& error) {
        EXPECT_STREQ(error.what(), "Speech recognition doesn't support English on this computer.");
    }
}

TEST(AppleEngine, AStoppedCallEndsWithTheCancellationError) {
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(AppleEngine().transcribe(englishSpeech("hello"), [](double) {}, source.get_token()),
                 CancellationError);
}

struct RunCase {
    const char* name;
    std::vector<AppleEngine::TextRun> runs;
    std::string text;
    std::optional<float> confidence;
    std::vector<RawSegment::Word> words;
};

class AppleEngineSegment : public testing::TestWithParam<RunCase> {};

TEST_P(AppleEngineSegment, BuildsTextWordsAndWeightedConfidence) {
    const auto& row = GetParam();
    const auto segment = AppleEngine::segment(row.runs, 1.0, 2.0);
    EXPECT_EQ(segment.text, row.text) << row.name;
    EXPECT_EQ(segment.start, 1.0);
    EXPECT_EQ(segment.end, 2.0);
    ASSERT_EQ(segment.confidence.has_value(), row.confidence.has_value()) << row.name;
    if (row.confidence) {
        EXPECT_NEAR(*segment.confidence, *row.confidence, 1e-6) << row.name;
    }
    EXPECT_EQ(segment.words, row.words) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AppleEngineSegment,
    testing::Values(
        RunCase{"weighted", {{"abc", 1.0, 1.5, 0.9}, {"d", 1.5, 2.0, 0.5}}, "abcd", 0.8f,
                {{"abc", 1.0, 1.5}, {"d", 1.5, 2.0}}},
        RunCase{"no confidence", {{"hi", 1.0, 1.5, std::nullopt}}, "hi", std::nullopt, {{"hi", 1.0, 1.5}}},
        RunCase{"leading untimed", {{"¿", std::nullopt, std::nullopt, std::nullopt}, {" hola", 1.1, 1.4, std::nullopt}},
                "¿ hola", std::nullopt, {{" hola", 1.1, 1.4}}},
        RunCase{"trailing untimed", {{"yes", 1.0, 1.2, std::nullopt}, {"!", std::nullopt, std::nullopt, std::nullopt}},
                "yes!", std::nullopt, {{"yes!", 1.0, 1.2}}},
        RunCase{"not a number confidence", {{"hi", 1.0, 1.5, std::numeric_limits<double>::quiet_NaN()}}, "hi",
                std::nullopt, {{"hi", 1.0, 1.5}}}),
    [](const testing::TestParamInfo<RunCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace quorvane::transcription
