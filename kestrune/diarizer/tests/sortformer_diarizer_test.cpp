// The streaming Sortformer diarizer on the voice-band test model: streaming intake, chunking and
// finalizing, enrolment and whole recordings.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/diarizer/sortformer/sortformer_diarizer.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

using diarizer::DiarizerSegment;
using diarizer::testing::sortformerVoiceScript;

class SortformerStreaming : public ::testing::Test {
protected:
    SortformerModels models(const diarizer::testing::SortformerVoiceModelOptions& options = {}) {
        const auto folder = diarizer::testing::writeSortformerVoiceModel(scratch.path(), options);
        return SortformerModels(SortformerConfig::defaultConfig(),
                                platform::ml::Model::load(folder, platform::ml::ModelConfiguration{}), 0.5);
    }
    std::unique_ptr<SortformerDiarizer> ready() {
        auto diarizer = std::make_unique<SortformerDiarizer>();
        diarizer->initialize(models());
        return diarizer;
    }
    static void expectError(const std::function<void()>& action, const std::string& text) {
        try {
            action();
            ADD_FAILURE() << "no error, expected: " << text;
        } catch (const SortformerError& error) {
            EXPECT_EQ(error.errorDescription(), text);
        }
    }
    std::size_t countOf(const std::string& message) {
        const auto all = captured.log().messages();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), message));
    }
    // Every finalized segment of the timeline, in time order.
    static std::vector<DiarizerSegment> segmentsOf(const diarizer::DiarizerTimeline& timeline) {
        std::vector<DiarizerSegment> all;
        for (const auto& [slot, speaker] : timeline.speakers())
            for (const auto& segment : speaker->finalizedSegments()) all.push_back(segment);
        std::sort(all.begin(), all.end());
        return all;
    }

    platform::TemporaryFolder scratch;
    kestrune::testing::CapturedLog captured;
    const std::vector<diarizer::testing::SortformerTurn> turns{{0, 0, 6}, {1, 6, 12}};
};

TEST_F(SortformerStreaming, FirstChunkNeedsItsWholeRightContext) {
    auto diarizer = ready();
    EXPECT_EQ(diarizer->modelFrameHz(), 12.50000027939678);
    const auto audio = sortformerVoiceScript(2, {{0, 0, 2}});
    diarizer->addAudio(std::span(audio).first(16679));
    EXPECT_FALSE(diarizer->process());
    const auto update = diarizer->process(std::span(audio).subspan(16679, 1), 16000.0);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->chunkResult.startFrame, 0);
    EXPECT_EQ(update->chunkResult.finalizedFrameCount, 6);
    EXPECT_EQ(update->chunkResult.tentativeFrameCount, 7);
    EXPECT_EQ(diarizer->numFramesProcessed(), 6);
    EXPECT_FALSE(diarizer->process());

    // 48,000 samples at 48 kHz are one second at 16 kHz: short of a chunk.
    diarizer->reset();
    EXPECT_FALSE(diarizer->process(std::vector<float>(48000, 0.1f), 48000.0));
    EXPECT_TRUE(diarizer->process(std::vector<float>(16680, 0.1f), std::nullopt));
}

TEST_F(SortformerStreaming, PiecesOfOneSampleGiveWhatOnePieceGives) {
    const auto audio = sortformerVoiceScript(3, {{0, 0.2, 1.4}, {2, 1.6, 3}});
    auto whole = ready();
    whole->addAudio(audio);
    whole->process();
    auto pieces = ready();
    for (std::size_t i = 0; i < audio.size(); ++i) pieces->addAudio(std::span(audio).subspan(i, 1));
    pieces->process();
    EXPECT_GT(whole->timeline()->numFinalizedFrames(), 0);
    EXPECT_EQ(pieces->timeline()->finalizedPredictions(), whole->timeline()->finalizedPredictions());
    EXPECT_EQ(pieces->timeline()->tentativePredictions(), whole->timeline()->tentativePredictions());
}

TEST_F(SortformerStreaming, AudioAfterFinalizingIsDroppedWithOneWarning) {
    auto diarizer = ready();
    const auto audio = sortformerVoiceScript(2, {{1, 0, 2}});
    diarizer->addAudio(audio);
    ASSERT_TRUE(diarizer->finalizeSession());
    const auto frames = diarizer->numFramesProcessed();
    const auto finalized = diarizer->timeline()->finalizedPredictions();
    diarizer->addAudio(audio);
    EXPECT_FALSE(diarizer->process(audio, std::nullopt));
    EXPECT_FALSE(diarizer->finalizeSession());
    EXPECT_EQ(diarizer->numFramesProcessed(), frames);
    EXPECT_EQ(diarizer->timeline()->finalizedPredictions(), finalized);
    const std::string warning = "Audio added after finalizeSession is ignored; call reset() to start a new session";
    EXPECT_EQ(countOf(warning), 1u);

    // A new session takes audio again and warns again once finalized.
    diarizer->reset();
    EXPECT_EQ(diarizer->timeline()->numFrames(), 0);
    EXPECT_TRUE(diarizer->process(audio, std::nullopt));
    diarizer->finalizeSession();
    diarizer->addAudio(audio);
    EXPECT_EQ(countOf(warning), 2u);
}

TEST_F(SortformerStreaming, FinalizingTurnsTheLookAheadIntoFinalFrames) {
    auto diarizer = ready();
    EXPECT_FALSE(diarizer->finalizeSession());  // no audio: nothing to report, session closed
    diarizer->reset();
    // 1.75 s: two chunks while streaming, and the closing frames complete no third one.
    diarizer->addAudio(sortformerVoiceScript(1.75, {{1, 0, 1.75}}));
    diarizer->process();
    const auto before = diarizer->numFramesProcessed();
    const auto tentative = diarizer->timeline()->numTentativeFrames();
    ASSERT_EQ(tentative, 7);
    diarizer->finalizeSession();
    EXPECT_EQ(diarizer->numFramesProcessed(), before + tentative);
    EXPECT_EQ(diarizer->timeline()->numTentativeFrames(), 0);
}

TEST_F(SortformerStreaming, NeedsModelsToProcessButBuffersWithout) {
    SortformerDiarizer diarizer;
    const std::string text = "Sortformer diarizer not initialized. Call initialize() first.";
    diarizer.addAudio(sortformerVoiceScript(2, {{0, 0, 2}}));
    expectError([&] { diarizer.process(); }, text);
    expectError([&] { diarizer.finalizeSession(); }, text);
    expectError([&] { diarizer.processComplete({}, std::nullopt, std::nullopt, true, {}); }, text);
    diarizer.initialize(models());
    EXPECT_TRUE(diarizer.isAvailable());
    diarizer.cleanup();
    EXPECT_FALSE(diarizer.isAvailable());
    expectError([&] { diarizer.process(); }, text);
    expectError([&] { diarizer.enrollSpeaker(sortformerVoiceScript(2, {{0, 0, 2}}), std::nullopt, "Ana", false); },
                text);
}

TEST_F(SortformerStreaming, ModelsOfAnotherGeometryAreInstalledWithOneError) {
    auto mismatched = SortformerConfig::defaultConfig();
    mismatched.fifoLen = 188;
    diarizer::testing::SortformerVoiceModelOptions options;
    options.metadata = diarizer::testing::sortformerMetadata(mismatched);
    SortformerDiarizer diarizer;
    diarizer.initialize(models(options));
    EXPECT_TRUE(diarizer.isAvailable());
    EXPECT_EQ(countOf("Sortformer config mismatch \u2014 diarizer config does not match the loaded model. This "
                      "produces incorrect and much slower diarization. diarizer(chunkLen=6, leftCtx=1, rightCtx=7, "
                      "fifoLen=40, spkcacheLen=188) vs model(chunkLen=6, leftCtx=1, rightCtx=7, fifoLen=188, "
                      "spkcacheLen=188). Construct SortformerDiarizer with the SortformerConfig matching the model "
                      "variant."),
              1u);
    options.name = "Matching";
    options.metadata = diarizer::testing::sortformerMetadata(SortformerConfig::defaultConfig());
    const auto before = captured.log().messages().size();
    diarizer.initialize(models(options));
    const auto after = captured.log().messages();
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()),
              std::vector<std::string>{"Sortformer initialized with pre-loaded models"});
}

TEST_F(SortformerStreaming, AStopRequestEndsTheNextModelRun) {
    auto diarizer = ready();
    std::stop_source stop;
    diarizer->setStopToken(stop.get_token());
    stop.request_stop();
    diarizer->addAudio(sortformerVoiceScript(2, {{0, 0, 2}}));
    EXPECT_THROW(diarizer->process(), CancellationError);
}

TEST_F(SortformerStreaming, WholeRecordingsRunEveryChunkWithProgress) {
    auto diarizer = ready();
    std::vector<std::array<std::int64_t, 3>> progress;
    const auto audio = sortformerVoiceScript(2, {{0, 0, 2}});
    const auto timeline = diarizer->processComplete(
        audio, std::nullopt, std::nullopt, false,
        [&](std::int64_t done, std::int64_t total, std::int64_t chunks) { progress.push_back({done, total, chunks}); });
    EXPECT_EQ(progress, (std::vector<std::array<std::int64_t, 3>>{{7680, 32000, 1}, {15360, 32000, 2}, {23040, 32000, 3}}));
    EXPECT_EQ(timeline, diarizer->timeline());
    EXPECT_EQ(timeline->numFinalizedFrames(), 18);
    EXPECT_EQ(timeline->numTentativeFrames(), 7);
    EXPECT_EQ(diarizer->numFramesProcessed(), 25);
    diarizer->processComplete(audio, std::nullopt, std::nullopt, true, {});
    EXPECT_EQ(timeline->numFinalizedFrames(), 25);

    // With debugging on, one summary line on standard output.
    auto debugConfig = SortformerConfig::defaultConfig();
    debugConfig.debugMode = true;
    SortformerDiarizer debugging(debugConfig);
    debugging.initialize(models());
    ::testing::internal::CaptureStdout();
    debugging.processComplete(audio, std::nullopt, std::nullopt, false, {});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[DEBUG] Phase 2 complete: diarizerChunks=3, totalProbs=100, totalFrames=25\n");

    // Too short for one chunk: an empty timeline, no error.
    diarizer->processComplete(std::span(audio).first(16000), std::nullopt, std::nullopt, true, {});
    EXPECT_EQ(timeline->numFrames(), 0);
    EXPECT_EQ(diarizer->numFramesProcessed(), 0);
}

TEST_F(SortformerStreaming, EnrolmentNeedsOneChunkOfAudio) {
    auto diarizer = ready();
    const auto voice = sortformerVoiceScript(1.1, {{0, 0, 1.1}});
    EXPECT_FALSE(diarizer->enrollSpeaker(std::span(voice).first(16000), std::nullopt, std::nullopt, false));
    EXPECT_EQ(countOf("Failed to enroll speaker (no name): not enough audio was provided. Please provide at least "
                      "1.04 seconds of speech."),
              1u);
    EXPECT_FALSE(diarizer->enrollSpeaker({}, std::nullopt, "Ana", false));
    EXPECT_EQ(countOf("Failed to enroll speaker named 'Ana' because no speech detected"), 1u);

    const auto ana = diarizer->enrollSpeaker(voice, std::nullopt, "Ana", false);
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->index(), 0);
    EXPECT_EQ(ana->name(), "Ana");
    // The timeline keeps only the speaker, the voice stays in the streaming memories.
    EXPECT_EQ(diarizer->timeline()->numFrames(), 0);
    EXPECT_EQ(diarizer->numFramesProcessed(), 0);
    EXPECT_GT(diarizer->state().fifoLength, 0);

    // The same voice again: the slot's name stays unless overwriting is allowed.
    EXPECT_FALSE(diarizer->enrollSpeaker(voice, std::nullopt, "Eve", false));
    EXPECT_EQ(diarizer->timeline()->speakers().at(0)->name(), "Ana");
    const auto eve = diarizer->enrollSpeaker(voice, std::nullopt, "Eve", true);
    EXPECT_EQ(eve, ana);
    EXPECT_EQ(ana->name(), "Eve");

    // Silence claims no slot.
    EXPECT_FALSE(diarizer->enrollSpeaker(std::vector<float>(17600, 0.0f), std::nullopt, "Nobody", false));
    EXPECT_EQ(diarizer->timeline()->speakers().size(), 1u);
}

TEST_F(SortformerStreaming, TwoVoicesEndToEnd) {
    // A second of silence after B: the last frames short of a chunk core never reach the model.
    const auto audio = sortformerVoiceScript(13, turns);
    auto check = [&](const std::vector<DiarizerSegment>& segments, const char* path) {
        ASSERT_EQ(segments.size(), 2u) << path;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(segments[i].speakerIndex, turns[i].voice) << path;
            EXPECT_NEAR(segments[i].startTime(), turns[i].start, 0.16) << path << " " << i;
            EXPECT_NEAR(segments[i].endTime(), turns[i].end, 0.16) << path << " " << i;
        }
    };
    auto streamed = ready();
    for (std::size_t start = 0; start < audio.size(); start += 8000)
        streamed->process(std::span(audio).subspan(start, std::min<std::size_t>(8000, audio.size() - start)),
                          std::nullopt);
    streamed->finalizeSession();
    const auto streamedSegments = segmentsOf(*streamed->timeline());
    check(streamedSegments, "streamed");

    auto whole = ready();
    check(segmentsOf(*whole->processComplete(audio, std::nullopt, std::nullopt, true, {})), "whole");
    EXPECT_EQ(segmentsOf(*whole->timeline()), streamedSegments);

    // The same recording as a file.
    platform::audio::PcmBuffer buffer({16000, 1}, static_cast<std::uint32_t>(audio.size()));
    std::copy(audio.begin(), audio.end(), buffer.channel(0));
    buffer.setFrameLength(static_cast<std::uint32_t>(audio.size()));
    const auto wav = scratch.path() / "two-voices.wav";
    platform::audio::writeWavFile(wav.string(), buffer, platform::audio::WavSampleType::float32);
    EXPECT_EQ(segmentsOf(*ready()->processComplete(wav, std::nullopt, true, {})), streamedSegments);

    // A enrolled first: its later turns belong to the enrolled name.
    auto enrolled = ready();
    ASSERT_TRUE(enrolled->enrollSpeaker(sortformerVoiceScript(2, {{0, 0, 2}}), std::nullopt, "Ana", false));
    for (std::size_t start = 0; start < audio.size(); start += 8000)
        enrolled->process(std::span(audio).subspan(start, std::min<std::size_t>(8000, audio.size() - start)),
                          std::nullopt);
    enrolled->finalizeSession();
    const auto speakers = enrolled->timeline()->speakers();
    ASSERT_TRUE(speakers.contains(0));
    EXPECT_EQ(speakers.at(0)->name(), "Ana");
    ASSERT_EQ(speakers.at(0)->finalizedSegments().size(), 1u);
    EXPECT_NEAR(speakers.at(0)->finalizedSegments()[0].endTime(), 6, 0.16);
}

}  // namespace
}  // namespace kestrune
