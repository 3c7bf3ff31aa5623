// The LS-EEND model, its input and state, the chunk queue, the feature provider and the
// diarizer, on the voice-band LS-EEND test model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "kestrune/diarizer/ls-eend/lseend_diarizer.hpp"
#include "kestrune/diarizer/ls-eend/lseend_error.hpp"
#include "kestrune/diarizer/tests/expected_error.hpp"
#include "kestrune/diarizer/tests/voice_lseend_model.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune {
namespace {

using namespace diarizer::testing;
using platform::ml::ComputeUnits;

template <class Action>
void expectLSEENDError(Action&& action, LSEENDError::Kind kind, const std::string& message) {
    expectError<LSEENDError>(action, kind, message, &LSEENDError::message);
}

TEST(LSEENDMetadata, DecodesFieldNamesAndSnakeCaseAndDerivesTheGeometry) {
    const auto metadata = lseendVoiceMetadata();
    EXPECT_EQ(LSEENDMetadata::fromJson(metadata.toJson()), metadata);
    const std::string snake =
        R"({"chunk_size": 10, "frame_duration_seconds": 0.1, "max_speakers": 4, "sample_rate": 16000,
            "max_nspks": 6, "hop_length": 160, "win_length": 400, "n_mels": 128, "context_size": 9,
            "subsampling": 10, "conv_delay": 2, "n_units": 4, "n_heads": 1, "enc_n_layers": 1,
            "dec_n_layers": 1, "conv_kernel_size": 2})";
    EXPECT_EQ(LSEENDMetadata::fromJson(snake), metadata);
    EXPECT_ANY_THROW(LSEENDMetadata::fromJson(R"({"chunk_size": 10})"));
    EXPECT_EQ(metadata.melFrames(), 109);
    for (const auto& [window, fft] : std::vector<std::pair<int, int>>{{400, 512}, {512, 512}, {513, 1024}}) {
        auto m = metadata;
        m.winLength = window;
        EXPECT_EQ(m.nFFT(), fft) << window;
    }
}

TEST(LSEENDInput, ChecksSizesAndCountsWarmUpFrames) {
    auto metadata = lseendVoiceMetadata();
    metadata.chunkSize = 12;
    LSEENDInput input(metadata);
    const std::vector<float> mel(static_cast<std::size_t>(metadata.melFrames() * metadata.nMels), 0.5f);
    expectLSEENDError([&] { input.loadInputs(mel, std::vector<float>(10, 1.0f)); }, LSEENDError::Kind::invalidInputSize,
                      "Input size mismatch: new=10 expected=12");
    // The mask is checked before the mel frames.
    expectLSEENDError([&] { input.loadInputs(std::vector<float>(3), std::vector<float>(10)); },
                      LSEENDError::Kind::invalidInputSize, "Input size mismatch: new=10 expected=12");
    std::vector<float> mask(12, 1.0f);
    mask[0] = 0.0f;
    mask[1] = -0.0f;
    input.loadInputs(mel, mask);
    EXPECT_EQ(input.warmupFrames, 2);
    input.loadInputs(mel, mask, 5);
    EXPECT_EQ(input.warmupFrames, 5);
    EXPECT_EQ(input.featureNames().size(), 8u);
    EXPECT_FALSE(input.featureValue("probs"));
}

class LSEENDModelRun : public ::testing::Test {
protected:
    std::shared_ptr<LSEENDModel> model() {
        return std::make_shared<LSEENDModel>(writeLSEENDVoiceModel(scratch.path()), ComputeUnits::cpuOnly);
    }
    platform::TemporaryFolder scratch;
    kestrune::testing::CapturedLog captured;
};

TEST_F(LSEENDModelRun, NeedsItsConfigEntry) {
    expectLSEENDError([&] { LSEENDModel(writeLSEENDVoiceModel(scratch.path(), "Bare", std::nullopt), ComputeUnits::all); },
                      LSEENDError::Kind::initializationFailed, "No `config` found in model metadata");
    EXPECT_ANY_THROW(LSEENDModel(writeLSEENDVoiceModel(scratch.path(), "Broken", "{"), ComputeUnits::all));
    EXPECT_EQ(model()->metadata, lseendVoiceMetadata());
}

// A "config" entry whose geometry the model's own inputs and outputs deny: each array made from
// it would be of any size the entry states, and framing by a hop of 0 never advances. The model
// is refused at load, naming its folder, what the entry gives and where.
TEST_F(LSEENDModelRun, RefusesAGeometryTheModelDoesNotTake) {
    const struct {
        const char* name;
        void (*change)(LSEENDMetadata&);
        std::string error;  // after "<folder>: the \"config\" metadata "
    } cases[] = {
        {"speakers", [](LSEENDMetadata& m) { m.maxSpeakers = 1000000; },
         "gives [1, 10, 1000000] for \"probs\", which the model does not take"},
        {"units", [](LSEENDMetadata& m) { m.nUnits = 1000000000; },
         "gives [1, 1, 1, 1000000000, 1000000000] for \"enc_kv\", which the model does not take"},
        {"chunk", [](LSEENDMetadata& m) { m.chunkSize = 100000000; },
         "gives [1, 1000000009, 128] for \"features\", which the model does not take"},
        {"layers", [](LSEENDMetadata& m) { m.decNLayers = 4000000; },
         "gives [4000000, 6, 1, 4, 4] for \"dec_kv\", which the model does not take"},
        {"hop", [](LSEENDMetadata& m) { m.hopLength = 0; }, "states hopLength 0"},
        {"rate", [](LSEENDMetadata& m) { m.sampleRate = 1000000000000; }, "states sampleRate 1000000000000, above 384000"},
        {"window", [](LSEENDMetadata& m) { m.winLength = std::int64_t(1) << 40; },
         "states winLength 1099511627776, more than a second at its sampleRate 16000"},
        {"delay", [](LSEENDMetadata& m) { m.convDelay = -3; }, "states a context, delay or chunk out of range"},
    };
    for (const auto& c : cases) {
        auto metadata = lseendVoiceMetadata();
        c.change(metadata);
        const auto folder = writeLSEENDVoiceModel(scratch.path(), std::string("Lying") + c.name, metadata.toJson());
        expectLSEENDError([&] { LSEENDModel(folder, ComputeUnits::cpuOnly); }, LSEENDError::Kind::initializationFailed,
                          folder.string() + ": the \"config\" metadata " + c.error);
    }
    // The fastest rate with a window of a whole second is a geometry the model takes.
    auto fastest = lseendVoiceMetadata();
    fastest.sampleRate = 384000;
    fastest.winLength = 384000;
    EXPECT_NO_THROW(LSEENDModel(writeLSEENDVoiceModel(scratch.path(), "Fastest", fastest.toJson()), ComputeUnits::cpuOnly));
}

TEST_F(LSEENDModelRun, KeepsTheFramesAfterTheWarmUpAndTheStateInPlace) {
    const auto lseend = model();
    const auto m = lseend->metadata;
    LSEENDInput input(m);
    // Mel frames where voice 3's band stands 5 above the mean: every frame reads as voice 3.
    std::vector<float> mel(static_cast<std::size_t>(m.melFrames() * m.nMels), 0.0f);
    for (std::int64_t t = 0; t < m.melFrames(); ++t)
        mel[static_cast<std::size_t>(t * m.nMels + diarizer::testing::sortformerVoiceBand(3))] = 5.0f;
    input.loadInputs(mel, std::vector<float>(10, 1.0f), 2);
    const auto probs = lseend->predict(input);
    ASSERT_EQ(probs.size(), 8u * 4);
    for (std::size_t f = 0; f < 8; ++f) {
        EXPECT_GT(probs[f * 4 + 3], 0.99f) << f;
        EXPECT_LT(probs[f * 4 + 0], 0.05f) << f;
    }
    // Rows padded to 16 elements are read through the row stride.
    EXPECT_GT(input.outputProbs().strides()[1], 4);
    // At or past the chunk: nothing kept, but the model still runs.
    input.warmupFrames = 10;
    EXPECT_TRUE(lseend->predict(input).empty());
    input.warmupFrames = 0;
    lseend->predict(input);
    for (const auto* state : {&input.state().encRetKv, &input.state().encConvCache, &input.state().decRetScale})
        EXPECT_EQ(state->value(0), 3.0) << "three runs, each state updated in place";
    EXPECT_EQ(lseend->model->predictionCount(), 3);

    // A copy is independent; replacing the state re-binds the outputs to the new arrays.
    auto saved = input.state().copy();
    lseend->predict(input);
    EXPECT_EQ(saved.encRetKv.value(0), 3.0);
    input.setState(std::move(saved));
    lseend->predict(input);
    EXPECT_EQ(input.state().encRetScale.value(0), 4.0);
    input.resetState();
    EXPECT_EQ(input.state().decRetKv.value(0), 0.0);
}

TEST(StreamingChunkQueue, HandsOutOverlappingChunks) {
    StreamingChunkQueue queue(2, 1, 1, 1);
    EXPECT_FALSE(queue.isEmpty());  // the left context's zero
    EXPECT_EQ(queue.readyChunks(), 0);
    queue.append(std::vector<float>{1, 2, 3, 4, 5});
    EXPECT_EQ(queue.readyChunks(), 2);
    auto all = queue;
    EXPECT_EQ(queue.popNextChunk(), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(queue.popNextChunk(), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(queue.popNextChunk(), std::nullopt);
    EXPECT_EQ(all.popAllChunks(), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(all.head(), 4);
    all.reset();
    EXPECT_EQ(all.unreadFloats(), 1);
}

class LSEENDStreaming : public LSEENDModelRun {
protected:
    LSEENDDiarizer ready() { return LSEENDDiarizer(model()); }
    static std::vector<diarizer::DiarizerSegment> segmentsOf(const diarizer::DiarizerTimeline& timeline) {
        std::vector<diarizer::DiarizerSegment> all;
        for (const auto& [slot, speaker] : timeline.speakers())
            for (const auto& segment : speaker->finalizedSegments()) all.push_back(segment);
        std::sort(all.begin(), all.end());
        return all;
    }
    // Leading silence, A from 5 to 20 s and B from 20 to 45 s.
    const std::vector<float> audio = sortformerVoiceScript(45, {{0, 5, 20}, {1, 20, 45}});
};

TEST_F(LSEENDStreaming, NeedsAModelForAudio) {
    LSEENDDiarizer diarizer;
    EXPECT_FALSE(diarizer.isAvailable());
    EXPECT_EQ(diarizer.timeline()->config().numSpeakers, 1);
    diarizer.addAudio({});
    expectLSEENDError([&] { diarizer.addAudio(audio); }, LSEENDError::Kind::notInitialized, "");
    expectLSEENDError([&] { diarizer.process(); }, LSEENDError::Kind::notInitialized, "");
    diarizer.initialize(model());
    EXPECT_EQ(diarizer.numSpeakers(), 4);
    EXPECT_EQ(diarizer.modelFrameHz(), 1.0 / static_cast<double>(0.1f));
    EXPECT_EQ(diarizer.timeline()->config().numSpeakers, 4);
    diarizer.cleanup();
    EXPECT_FALSE(diarizer.isAvailable());
    EXPECT_EQ(diarizer.targetSampleRate(), std::nullopt);
}

TEST_F(LSEENDStreaming, DropsTheConvolutionDelayAtTheStart) {
    auto diarizer = ready();
    // One chunk of audio is 16,000 samples, plus the front end's right context.
    diarizer.addAudio(std::span(audio).first(16000));
    EXPECT_FALSE(diarizer.process());
    EXPECT_EQ(diarizer.numFramesProcessed(), 0);
    ASSERT_TRUE(diarizer.process(std::span(audio).subspan(16000, 16000), std::nullopt));
    EXPECT_EQ(diarizer.numFramesProcessed(), 8);
    diarizer.process(std::span(audio).subspan(32000, 16000), std::nullopt);
    EXPECT_EQ(diarizer.numFramesProcessed(), 18);
}

TEST_F(LSEENDStreaming, WholeRecordingsReportProgressPerChunk) {
    auto diarizer = ready();
    std::vector<std::array<std::int64_t, 3>> progress;
    const auto timeline = diarizer.processComplete(
        std::span(audio).first(3 * 16000 + 256), std::nullopt, std::nullopt, false,
        [&](std::int64_t done, std::int64_t total, std::int64_t chunks) { progress.push_back({done, total, chunks}); });
    EXPECT_EQ(progress,
              (std::vector<std::array<std::int64_t, 3>>{{16000, 48000, 1}, {32000, 48000, 2}, {48000, 48000, 3}}));
    EXPECT_EQ(timeline->numFinalizedFrames(), 28);
    // Finalizing pads the tail with silence so that everything reaches the model.
    diarizer.processComplete(std::span(audio).first(3 * 16000 + 256), std::nullopt, std::nullopt, true, {});
    EXPECT_GE(diarizer.numFramesProcessed(), 30);
    EXPECT_FALSE(diarizer.finalizeSession());
}

TEST_F(LSEENDStreaming, TwoVoicesInTheirOwnSlots) {
    auto check = [](const std::vector<diarizer::DiarizerSegment>& segments, const char* path) {
        ASSERT_EQ(segments.size(), 2u) << path;
        const double bounds[2][2] = {{5, 20}, {20, 45}};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(segments[i].speakerIndex, static_cast<std::int64_t>(i)) << path;
            EXPECT_NEAR(segments[i].startTime(), bounds[i][0], 0.16) << path << " " << i;
            EXPECT_NEAR(segments[i].endTime(), bounds[i][1], 0.16) << path << " " << i;
        }
    };
    auto streamed = ready();
    for (std::size_t start = 0; start < audio.size(); start += 16000)
        streamed.process(std::span(audio).subspan(start, 16000), std::nullopt);
    streamed.finalizeSession();
    check(segmentsOf(*streamed.timeline()), "streamed");

    auto whole = ready();
    check(segmentsOf(*whole.processComplete(audio, std::nullopt, std::nullopt, true, {})), "whole");
}

TEST_F(LSEENDStreaming, EnrolmentNamesTheVoicesSlot) {
    auto diarizer = ready();
    // Too short for a segment: everything as before.
    diarizer.process(std::span(audio).first(32000), std::nullopt);
    const auto frames = diarizer.numFramesProcessed();
    const auto counter = diarizer.timeline()->finalizedPredictions();
    EXPECT_FALSE(diarizer.enrollSpeaker(std::vector<float>(1600, 0.0f), std::nullopt, "Nobody", false));
    EXPECT_EQ(diarizer.numFramesProcessed(), frames);
    EXPECT_EQ(diarizer.timeline()->finalizedPredictions(), counter);
    EXPECT_TRUE(diarizer.timeline()->speakers().empty());
    // Provider, model state and counter too: the stream goes on as if nothing had happened.
    auto twin = ready();
    twin.process(std::span(audio).first(32000), std::nullopt);
    for (auto* d : {&diarizer, &twin}) {
        d->process(std::span(audio).subspan(32000, 100000), std::nullopt);
        d->finalizeSession();
    }
    EXPECT_EQ(diarizer.timeline()->finalizedPredictions(), twin.timeline()->finalizedPredictions());

    auto fresh = ready();
    const auto voiceB = sortformerVoiceScript(4, {{1, 1, 4}});
    const auto bo = fresh.enrollSpeaker(voiceB, std::nullopt, "Bo", false);
    ASSERT_TRUE(bo);
    EXPECT_EQ(bo->index(), 1);
    EXPECT_EQ(fresh.timeline()->numFrames(), 0);
    fresh.processComplete(audio, std::nullopt, std::nullopt, true, {});
    const auto speakers = fresh.timeline()->speakers();
    ASSERT_TRUE(speakers.contains(1));
    EXPECT_EQ(speakers.at(1)->name(), "Bo");
    EXPECT_FALSE(speakers.at(1)->finalizedSegments().empty());
}

class LSEENDFromHub : public kestrune::testing::HubFixture {
protected:
    // The voice model as the ami repository's 100 ms step.
    void publishAmi100ms() {
        const auto built = temp.path() / "built";
        writeLSEENDVoiceModel(built / "optimized" / "ami" / "100ms", "ls_eend_ami_100ms");
        test_support::addFolder(hub, Repo(Repo::lseendAmi).remotePath(), built);
    }
};

TEST_F(LSEENDFromHub, FetchesTheStepsModelOnce) {
    publishAmi100ms();
    using ModelNames::LSEEND::StepSize;
    using ModelNames::LSEEND::Variant;
    const auto root = temp.path() / "Models";
    const auto model = LSEENDModel::loadFromHub(Variant::ami, StepSize::step100ms, root, ComputeUnits::cpuOnly);
    EXPECT_EQ(model->metadata, lseendVoiceMetadata());
    const auto path = root / "ls-eend" / "ami" / "optimized" / "ami" / "100ms" / "ls_eend_ami_100ms.mlmodelc";
    EXPECT_TRUE(std::filesystem::exists(path));
    const auto requests = hub.requests().size();
    const auto logged = captured.log().messages().size();
    LSEENDModel::loadFromHub(Variant::ami, StepSize::step100ms, root, ComputeUnits::cpuOnly);
    EXPECT_EQ(hub.requests().size(), requests);
    EXPECT_EQ(captured.log().messages().size(), logged);

    // A step the hub does not have: nothing arrives.
    const auto missing = root / "ls-eend" / "ami" / "optimized" / "ami" / "200ms" / "ls_eend_ami_200ms.mlmodelc";
    expectLSEENDError([&] { LSEENDModel::loadFromHub(Variant::ami, StepSize::step200ms, root, ComputeUnits::cpuOnly); },
                      LSEENDError::Kind::initializationFailed,
                      "Hub download completed but mlmodelc missing at " + missing.string() +
                          ". Expected hub path: optimized/ami/200ms/ls_eend_ami_200ms.mlmodelc");
}

TEST_F(LSEENDFromHub, DiarizersInstallTheStepsModelFromTheHub) {
    publishAmi100ms();
    using ModelNames::LSEEND::StepSize;
    using ModelNames::LSEEND::Variant;
    const tarvenic::hub::testing_support::ScopedEnvironment data("XDG_DATA_HOME", (temp.path() / "data").string());
    auto config = diarizer::DiarizerTimelineConfig::defaultConfig(1, 0.5f);
    config.onsetThreshold = 0.6f;

    // Into the default models folder; the model's slots and frame length replace the caller's.
    LSEENDDiarizer fromHub(Variant::ami, StepSize::step100ms, config);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "data" / "Kestrune" / "Models" / "ls-eend" / "ami" / "optimized" /
                                        "ami" / "100ms" / "ls_eend_ami_100ms.mlmodelc"));
    ASSERT_TRUE(fromHub.isAvailable());
    EXPECT_EQ(fromHub.numSpeakers(), 4);
    EXPECT_EQ(fromHub.targetSampleRate(), 16000);
    EXPECT_EQ(fromHub.timeline()->config().numSpeakers, 4);
    EXPECT_EQ(fromHub.timeline()->config().frameDurationSeconds, 0.1f);
    EXPECT_EQ(fromHub.timeline()->config().onsetThreshold, 0.6f);
    const auto audio = sortformerVoiceScript(12, {{0, 1, 6}, {1, 6, 12}});
    std::set<std::int64_t> slots;
    for (const auto& [slot, speaker] : fromHub.processComplete(audio, std::nullopt, std::nullopt, true, {})->speakers())
        if (!speaker->finalizedSegments().empty()) slots.insert(slot);
    EXPECT_EQ(slots, (std::set<std::int64_t>{0, 1}));

    // Into a caller's folder, with progress; a new timeline with the caller's settings.
    LSEENDDiarizer later(config);
    const auto before = later.timeline();
    std::vector<double> fractions;
    const auto root = temp.path() / "Models";
    later.initialize(Variant::ami, StepSize::step100ms, root, ComputeUnits::cpuOnly,
                     [&](const DownloadProgress& progress) { fractions.push_back(progress.fractionCompleted); });
    ASSERT_TRUE(later.isAvailable());
    EXPECT_NE(later.timeline(), before);
    EXPECT_EQ(later.timeline()->config().numSpeakers, 4);
    EXPECT_EQ(later.timeline()->config().onsetThreshold, 0.6f);
    EXPECT_TRUE(std::filesystem::exists(root / "ls-eend" / "ami" / "optimized" / "ami" / "100ms" / "ls_eend_ami_100ms.mlmodelc"));
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);

    // A step the hub does not have: the installed model, session and timeline stay.
    const auto installed = later.timeline();
    expectLSEENDError([&] { later.initialize(Variant::ami, StepSize::step300ms, root, ComputeUnits::cpuOnly); },
                      LSEENDError::Kind::initializationFailed,
                      "Hub download completed but mlmodelc missing at " +
                          (root / "ls-eend" / "ami" / "optimized" / "ami" / "300ms" / "ls_eend_ami_300ms.mlmodelc").string() +
                          ". Expected hub path: optimized/ami/300ms/ls_eend_ami_300ms.mlmodelc");
    EXPECT_TRUE(later.isAvailable());
    EXPECT_EQ(later.timeline(), installed);
    EXPECT_EQ(later.processComplete(audio, std::nullopt, std::nullopt, true, {})->numFinalizedFrames(),
              fromHub.timeline()->numFinalizedFrames());
    // A variant the hub does not have: no diarizer.
    EXPECT_THROW(LSEENDDiarizer(Variant::callhome, StepSize::step100ms), LSEENDError);
}

}  // namespace
}  // namespace kestrune
