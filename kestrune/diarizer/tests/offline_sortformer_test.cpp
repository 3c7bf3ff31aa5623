// The offline Sortformer model holder, the speaker stitcher and whole-recording diarization on
// the voice-band offline test model.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/diarizer/sortformer/offline/offline_sortformer_diarizer.hpp"
#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

using namespace diarizer::testing;
using platform::ml::ComputeUnits;

// Frame-major log-mel frames of the audio, as the diarizer computes them.
std::vector<float> melOf(const std::vector<float>& audio) {
    AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 1, 5.96046448e-08f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    return mel.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center).mel;
}

class OfflineSortformer : public ::testing::Test {
protected:
    OfflineSortformerModels models(bool maskByLength = true, OfflineSortformerConfig config = {}) {
        const auto folder = writeOfflineSortformerVoiceModel(
            scratch.path(), {.name = maskByLength ? "Masked" : "Plain", .maskByLength = maskByLength});
        return OfflineSortformerModels::load(config, folder, ComputeUnits::cpuOnly);
    }
    std::vector<std::string> messagesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& message : captured.log().messages())
            if (message.starts_with(prefix)) found.push_back(message);
        return found;
    }
    platform::TemporaryFolder scratch;
    kestrune::testing::CapturedLog captured;
};

TEST_F(OfflineSortformer, WindowsCarryTheValidFramesAndTheirLength) {
    const OfflineSortformerConfig config;
    EXPECT_EQ(config.frameDurationSeconds(), 0.08f);
    EXPECT_EQ(config.windowMelFrames(), 3072);
    // 31 s of voice 1: more than a window of frames.
    const auto mel = melOf(sortformerVoiceScript(31, {{1, 0, 31}}));
    for (const bool masked : {true, false}) {
        const auto holder = models(masked);
        const auto full = holder.runOffline(mel, 5000);
        ASSERT_EQ(full.size(), 384u * 4);
        EXPECT_EQ(speakerIn(full, 383), 1) << masked;
        // 10 valid frames after a full window: the rest of the buffer is zeroed, not the last
        // window's voice; the length says where the valid frames end.
        const auto shortWindow = holder.runOffline(std::span(mel).first(10 * 128), 10);
        EXPECT_EQ(speakerIn(shortWindow, 0), 1) << masked;
        EXPECT_EQ(speakerIn(shortWindow, 2), masked ? -1 : -2) << masked;
        EXPECT_EQ(speakerIn(shortWindow, 383), masked ? -1 : -2) << masked;
    }
    const auto holder = models();
    try {
        holder.runOffline(std::span(mel).first(10), 10);
        ADD_FAILURE() << "too few values were taken";
    } catch (const SortformerError& error) {
        EXPECT_EQ(error.kind(), SortformerError::Kind::invalidState);
    }
    const auto renamed = OfflineSortformerModels::load(
        {}, writeOfflineSortformerVoiceModel(scratch.path(), {.name = "Renamed", .outputName = "speaker_probabilities"}),
        ComputeUnits::cpuOnly);
    try {
        renamed.runOffline(mel, 3072);
        ADD_FAILURE() << "a model without speaker_preds ran";
    } catch (const SortformerError& error) {
        EXPECT_EQ(error.errorDescription(), "Inference failed: Missing speaker_preds");
    }
}

// The compiler takes packages only, so the folder loads only when it is not compiled again.
TEST_F(OfflineSortformer, LoadsCompiledFoldersAsTheyAreAndCompilesPackages) {
    const auto folder = writeOfflineSortformerVoiceModel(scratch.path(), {.name = "Folder"});
    const auto package = writeOfflineSortformerVoiceModel(scratch.path(), {.name = "Package", .asPackage = true});
    for (const auto& path : {folder, package}) {
        const auto loaded = OfflineSortformerModels::load({}, path, ComputeUnits::cpuAndGPU);
        EXPECT_EQ(loaded.mainModel->configuration().computeUnits, ComputeUnits::cpuAndGPU);
        EXPECT_GE(loaded.compilationDuration, 0.0);
    }
    const auto lines = messagesStartingWith("Loaded offline Sortformer model in ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("s (computeUnits=1)")) << lines[0];
}

TEST(SortformerSpeakerStitcher, FindsThePermutationOfTheOverlap) {
    // Merged rows: slot 0 then slot 1 speaks; the window has them in the other columns.
    const std::vector<float> global{0.9f, 0, 0, 0, 0.8f, 0, 0, 0, 0, 0.9f, 0, 0};
    const std::vector<float> window{0, 0.9f, 0, 0, 0, 0.7f, 0, 0, 0.8f, 0, 0, 0};
    EXPECT_EQ(SortformerSpeakerStitcher::alignment(global, window, 3, 4), (std::vector<int>{1, 0, 2, 3}));
    // Columns 0 to 2 rotated: window column 1 holds slot 0, 2 slot 1, 0 slot 2.
    const std::vector<float> rotatedGlobal{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const std::vector<float> rotatedWindow{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(SortformerSpeakerStitcher::alignment(rotatedGlobal, rotatedWindow, 3, 4), (std::vector<int>{2, 0, 1, 3}));

    const std::vector<int> identity{0, 1, 2, 3};
    const std::vector<float> zeros(12, 0.0f);
    EXPECT_EQ(SortformerSpeakerStitcher::alignment(zeros, window, 3, 4), identity);
    EXPECT_EQ(SortformerSpeakerStitcher::alignment(global, window, 0, 4), identity);
    EXPECT_EQ(SortformerSpeakerStitcher::alignment(global, std::span(window).first(11), 3, 4), identity);
    EXPECT_TRUE(SortformerSpeakerStitcher::alignment(global, window, 3, 0).empty());
}

TEST_F(OfflineSortformer, CutsRecordingsIntoOverlappingWindows) {
    OfflineSortformerDiarizer unloaded;
    EXPECT_FALSE(unloaded.isAvailable());
    try {
        unloaded.processComplete(std::vector<float>{});
        ADD_FAILURE() << "ran without a model";
    } catch (const SortformerError& error) {
        EXPECT_EQ(error.errorDescription(), "Sortformer diarizer not initialized. Call initialize() first.");
    }

    // Mel frames are (n + 112) / 160 + 1 for n samples: 3,072 frames from 491,280 samples. With
    // an overlap of 383 frames the hop is one output frame, and windows follow until one holds
    // less than a whole window.
    struct Case {
        int overlap;
        std::size_t samples;
        std::string line;
    };
    const Case cases[] = {
        {100, 16000, "Offline diarization: 1 window(s), 13 frames"},
        {100, 491280, "Offline diarization: 2 window(s), 384 frames"},
        {0, 491280 + 160 * 8, "Offline diarization: 2 window(s), 385 frames"},
        {500, 491280 + 160 * 16, "Offline diarization: 4 window(s), 386 frames"},
    };
    for (const auto& c : cases) {
        OfflineSortformerConfig config;
        config.overlapOutputFrames = c.overlap;
        OfflineSortformerDiarizer diarizer(config);
        diarizer.initialize(models(true, config));
        const auto audio = sortformerVoiceScript(static_cast<double>(c.samples) / 16000, {{2, 0, 60}});
        ASSERT_EQ(audio.size(), c.samples);
        const auto timeline = diarizer.processComplete(audio, 16000.0);
        EXPECT_EQ(messagesStartingWith("Offline diarization: ").back(), c.line);
        const auto frames = timeline->numFinalizedFrames();
        EXPECT_EQ(timeline->numTentativeFrames(), 0);
        // Every frame holds voice 2, averaged or not, up to the last (partly valid) one.
        for (std::int64_t t = 0; t + 1 < frames; ++t) EXPECT_GT(timeline->probability(2, t), 0.99f) << c.line << " " << t;
    }
}

TEST_F(OfflineSortformer, TwoVoicesAcrossTheWindowSeam) {
    OfflineSortformerDiarizer diarizer;
    diarizer.initialize(models());
    // The second (short) window reports B in column 0: the overlap maps it back to B's slot.
    OfflineSortformerDiarizer swapping;
    swapping.initialize(OfflineSortformerModels::load(
        {}, writeOfflineSortformerVoiceModel(scratch.path(), {.name = "Swapping", .swapShortWindows = true}),
        ComputeUnits::cpuOnly));
    EXPECT_EQ(diarizer.processComplete(std::vector<float>{}, 16000.0)->numFrames(), 0);
    // Leading silence, A from 5 to 20 s, B from 20 to 45 s; the second window starts at 22.72 s.
    const auto audio = sortformerVoiceScript(45, {{0, 5, 20}, {1, 20, 45}});
    const auto timeline = diarizer.processComplete(audio);
    struct Turn {
        std::int64_t slot;
        float start, end;
    };
    const Turn turns[] = {{0, 5, 20}, {1, 20, 45}};
    for (const auto& result : {timeline, swapping.processComplete(audio)}) {
        const auto speakers = result->speakers();
        ASSERT_EQ(speakers.size(), 2u);
        for (const auto& turn : turns) {
            ASSERT_TRUE(speakers.contains(turn.slot));
            const auto segments = speakers.at(turn.slot)->finalizedSegments();
            ASSERT_EQ(segments.size(), 1u) << turn.slot;
            EXPECT_NEAR(segments[0].startTime(), turn.start, 0.16) << turn.slot;
            EXPECT_NEAR(segments[0].endTime(), turn.end, 0.16) << turn.slot;
        }
    }
    // The same at 48 kHz: resampled first.
    std::vector<float> fast(audio.size() * 3);
    for (std::size_t i = 0; i < fast.size(); ++i) fast[i] = audio[i / 3];
    const auto resampled = diarizer.processComplete(fast, 48000.0);
    EXPECT_EQ(resampled->numFinalizedFrames(), timeline->numFinalizedFrames());

    // A timeline configuration is used as given: 3 slots cannot hold 13 frames of 4 speakers.
    OfflineSortformerDiarizer threeSlots({}, diarizer::DiarizerTimelineConfig::defaultConfig(3, 0.08f));
    threeSlots.initialize(models());
    EXPECT_THROW(threeSlots.processComplete(std::span(audio).first(16000)), diarizer::DiarizerTimelineError);
}

class OfflineSortformerFromHub : public kestrune::testing::HubFixture {};

TEST_F(OfflineSortformerFromHub, FetchesThePrecisionsBundle) {
    const auto built = temp.path() / "built";
    writeOfflineSortformerVoiceModel(built / "v3" / "palettized", {.name = "SortformerOffline_v2.1"});
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built))
        if (entry.is_regular_file())
            hub.addFile(Repo(Repo::sortformer).remotePath(), std::filesystem::relative(entry.path(), built).string(),
                        platform::readFile(entry.path()));
    const OfflineSortformerConfig config(ModelNames::Sortformer::ModelPrecision::palettized, 100);
    const auto loaded = OfflineSortformerModels::loadFromHub(config, temp.path() / "Models", ComputeUnits::cpuOnly);
    EXPECT_TRUE(loaded.mainModel->modelDescription().output("speaker_preds"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "Models" / "sortformer" / "v3" / "palettized" /
                                        "SortformerOffline_v2.1.mlmodelc"));
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Downloading offline Sortformer model: v3/palettized/SortformerOffline_v2.1.mlmodelc..."),
              messages.end());
}

}  // namespace
}  // namespace kestrune
