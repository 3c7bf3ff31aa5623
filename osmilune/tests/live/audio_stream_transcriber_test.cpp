#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio_stream_transcriber.hpp"
#include "osmilune/core/model_utilities.hpp"
#include "osmilune/core/osmilune.hpp"
#include "osmilune/core/transcribe_task.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "platform/audio/live_input.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/whisper_speech_models.hpp"
#include "test_support/pulse/no_sound_server.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace osmilune {
namespace {

using test_support::pulse::DaemonOptions;
using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using State = AudioStreamTranscriber::State;

TranscriptionSegment segment(float start, float end, std::string text) {
    TranscriptionSegment result;
    result.start = start;
    result.end = end;
    result.text = std::move(text);
    return result;
}

// Stands in for the engine's window loop (built with the inference code): answers each pass
// with the next scripted result and records what it was asked.
class ScriptedWindowLoop : public WindowLoop {
public:
    std::vector<std::vector<TranscriptionSegment>> passes;
    std::function<void(std::size_t pass, const ProgressCallback&)> during;
    std::vector<std::vector<float>> clipTimestamps;
    std::vector<std::optional<bool>> answers;

    std::shared_ptr<TranscriptionResult> run(const std::vector<float>&, const DecodingOptions& options,
                                             const ProgressCallback& callback, std::stop_token) override {
        const std::size_t pass = clipTimestamps.size();
        clipTimestamps.push_back(options.clipTimestamps);
        if (during) during(pass, callback);
        auto segments = pass < passes.size() ? passes[pass] : std::vector<TranscriptionSegment>{};
        return std::make_shared<TranscriptionResult>("", segments, "en", TranscriptionTimings{});
    }
};

// State changes other than the capture thread's energy updates.
class ChangeLog {
public:
    AudioStreamTranscriber::StateChangeCallback callback() {
        return [this](const State& previous, const State& current) {
            if (previous.bufferEnergy != current.bufferEnergy) return;
            std::lock_guard guard(lock_);
            changes_.emplace_back(previous, current);
        };
    }
    std::vector<std::pair<State, State>> changes() {
        std::lock_guard guard(lock_);
        return changes_;
    }
    std::size_t size() {
        std::lock_guard guard(lock_);
        return changes_.size();
    }

private:
    std::mutex lock_;
    std::vector<std::pair<State, State>> changes_;
};

class StreamTranscriber : public ::testing::Test {
protected:
    PulseDaemon pulse_{DaemonOptions({{"qv_out"}}, {SourceSpec("qv_quiet", 16000, 1)})};
    std::shared_ptr<AudioProcessor> processor_ = std::make_shared<AudioProcessor>();
    std::shared_ptr<ScriptedWindowLoop> loop_ = std::make_shared<ScriptedWindowLoop>();
    ChangeLog log_;
};

TEST_F(StreamTranscriber, ConfirmsAllButTheLastSegmentsAndStartsTheNextPassAtTheirEnd) {
    loop_->passes = {{segment(0, 2, "a"), segment(2, 4, "b"), segment(4, 12.4f, "c"), segment(12.4f, 13, "d"),
                      segment(13, 14, "e")},
                     {segment(12.4f, 13, "d"), segment(13, 15, "e2")}};
    std::unique_ptr<AudioStreamTranscriber> transcriber;
    State duringFirstPass;
    loop_->during = [&](std::size_t pass, const WindowLoop::ProgressCallback& report) {
        if (pass == 0) {
            TranscriptionProgress progress;
            progress.text = "hello world";
            report(progress);
            progress.text = "hi";  // shorter, same fallbacks: a window finished
            report(progress);
            progress.text = "x";
            progress.timings.totalDecodingFallbacks = 1;  // a fallback restarted the window
            progress.tokens = std::vector<std::int64_t>(61, 7);
            loop_->answers.push_back(report(progress));
            duringFirstPass = transcriber->state();
        } else {
            transcriber->stopStreamTranscription();
        }
    };
    AudioStreamTranscriber::Settings settings;
    settings.useVAD = false;
    transcriber = std::make_unique<AudioStreamTranscriber>(loop_, processor_, DecodingOptions{}, settings,
                                                           log_.callback(), [] { return true; });
    transcriber->startStreamTranscription();

    ASSERT_EQ(loop_->clipTimestamps.size(), 2u);
    EXPECT_EQ(loop_->clipTimestamps[0], std::vector<float>{0.0f});
    EXPECT_EQ(loop_->clipTimestamps[1], std::vector<float>{12.4f});
    EXPECT_EQ(duringFirstPass.unconfirmedText, std::vector<std::string>{"hello world"});
    EXPECT_EQ(duringFirstPass.currentText, "x");
    EXPECT_EQ(duringFirstPass.currentFallbacks, 1);
    EXPECT_EQ(loop_->answers.at(0), false) << "a repetitive window was not stopped";

    State final = transcriber->state();
    EXPECT_FALSE(final.isRecording);
    EXPECT_FALSE(processor_->isRecording());
    EXPECT_FLOAT_EQ(final.lastConfirmedSegmentEndSeconds, 12.4f);
    ASSERT_EQ(final.confirmedSegments.size(), 3u) << "the second pass confirmed nothing";
    EXPECT_EQ(final.confirmedSegments[2].text, "c");
    ASSERT_EQ(final.unconfirmedSegments.size(), 2u);
    EXPECT_EQ(final.unconfirmedSegments[1].text, "e2");
    EXPECT_GE(final.lastBufferSize, 16001);

    // After the first pass: current text, unconfirmed text, confirmed end, confirmed
    // segments, unconfirmed segments, each its own change.
    auto changes = log_.changes();
    auto first = std::find_if(changes.begin(), changes.end(), [](const auto& change) {
        return change.first.lastBufferSize == 0 && change.second.lastBufferSize > 0;
    });
    ASSERT_NE(first, changes.end());
    auto afterPass = std::find_if(first, changes.end(), [](const auto& change) {
        return change.first.currentText == "x" && change.second.currentText.empty();
    });
    ASSERT_GE(changes.end() - afterPass, 5);
    EXPECT_TRUE(afterPass[1].first.unconfirmedText.size() == 1 && afterPass[1].second.unconfirmedText.empty());
    EXPECT_EQ(afterPass[2].second.lastConfirmedSegmentEndSeconds, 12.4f);
    EXPECT_EQ(afterPass[3].second.confirmedSegments.size(), 3u);
    EXPECT_EQ(afterPass[4].second.unconfirmedSegments.size(), 2u);
}

TEST_F(StreamTranscriber, RunsTheEnginesWindowLoopOverTheCapturedAudio) {
    // The tiny speaking Whisper says its two phrases over any window, whatever it hears.
    platform::TemporaryFolder folder;
    namespace speech = test_support::ml::whisper::speech;
    const auto ids = speech::writeTokenizer(folder.path() / "models" /
                                            ModelUtilities::tokenizerNameForVariant(ModelVariant::largev3));
    speech::writeModelFolder(folder.path() / "whisper", ids);
    OsmiluneConfig config;
    config.modelFolder = (folder.path() / "whisper").string();
    config.tokenizerFolder = folder.path();
    config.load = true;
    const auto engine = Osmilune::create(config);
    std::shared_ptr<WindowLoop> loop =
        engine->setupTranscribeTask(engine->currentTimings(), nullptr, processor_, engine->audioEncoder(),
                                    engine->featureExtractor(), engine->segmentSeeker(), engine->textDecoder(),
                                    engine->tokenizer());

    AudioStreamTranscriber::Settings settings;
    settings.useVAD = false;
    DecodingOptions options;
    options.language = "en";
    AudioStreamTranscriber transcriber(loop, processor_, options, settings, {}, [] { return true; });
    std::thread stopper([&] {
        while (transcriber.state().unconfirmedSegments.empty()) std::this_thread::yield();
        transcriber.stopStreamTranscription();
    });
    transcriber.startStreamTranscription();
    stopper.join();

    // Two segments are too few to confirm any.
    const auto state = transcriber.state();
    EXPECT_TRUE(state.confirmedSegments.empty());
    ASSERT_EQ(state.unconfirmedSegments.size(), 2u);
    EXPECT_EQ(state.unconfirmedSegments[0].text, "<|startoftranscript|><|en|><|transcribe|><|0.00|> Hello world<|1.20|>");
    EXPECT_EQ(state.unconfirmedSegments[1].text, "<|1.20|> how are you<|3.00|>");
    EXPECT_FLOAT_EQ(state.unconfirmedSegments[1].start, 1.2f);
}

TEST_F(StreamTranscriber, SilenceStartsNoPassAndShowsTheWaitingText) {
    AudioStreamTranscriber transcriber(loop_, processor_, DecodingOptions{}, {}, log_.callback(), [] { return true; });
    std::thread stopper([&] {
        // Two seconds of silent audio go by on the server's clock, then stop.
        for (;;) {
            auto state = transcriber.state();
            if (state.isRecording && processor_->audioSampleCount() > 2 * 16000 &&
                state.currentText == "Waiting for speech...")
                break;
            std::this_thread::yield();
        }
        transcriber.stopStreamTranscription();
    });
    transcriber.startStreamTranscription();
    stopper.join();
    EXPECT_TRUE(loop_->clipTimestamps.empty()) << "silence was transcribed";
    EXPECT_FALSE(transcriber.state().bufferEnergy.empty());
}

TEST_F(StreamTranscriber, ReportsRefusalsAndFailuresWithCaptureStopped) {
    {
        AudioStreamTranscriber refused(loop_, processor_, DecodingOptions{}, {}, {}, [] { return false; });
        try {
            refused.startStreamTranscription();
            ADD_FAILURE() << "a refused microphone returned normally";
        } catch (const WhisperError& error) {
            EXPECT_EQ(error.kind(), WhisperError::Kind::microphoneUnavailable);
            EXPECT_EQ(std::string(error.what()), "Microphone access was not granted.");
        }
        EXPECT_FALSE(refused.state().isRecording);
    }
    {
        loop_->during = [](std::size_t, const WindowLoop::ProgressCallback&) {
            throw WhisperError(WhisperError::Kind::decodingFailed, "decoder fell over");
        };
        AudioStreamTranscriber::Settings settings;
        settings.useVAD = false;
        AudioStreamTranscriber failing(loop_, processor_, DecodingOptions{}, settings, {}, [] { return true; });
        try {
            failing.startStreamTranscription();
            ADD_FAILURE() << "a failed pass returned normally";
        } catch (const WhisperError& error) {
            EXPECT_EQ(std::string(error.what()), "decoder fell over");
        }
        EXPECT_FALSE(failing.state().isRecording);
        EXPECT_FALSE(processor_->isRecording());
    }
}

TEST(StreamTranscriberWithoutServer, ACaptureThatCannotStartIsReported) {
    const test_support::pulse::NoSoundServer noServer;
    auto processor = std::make_shared<AudioProcessor>();
    AudioStreamTranscriber defaultPermission(std::make_shared<ScriptedWindowLoop>(), processor, DecodingOptions{});
    EXPECT_THROW(defaultPermission.startStreamTranscription(), WhisperError) << "no source means no permission";
    AudioStreamTranscriber transcriber(std::make_shared<ScriptedWindowLoop>(), processor, DecodingOptions{}, {}, {},
                                       [] { return true; });
    EXPECT_THROW(transcriber.startStreamTranscription(), platform::audio::AudioInputError);
    EXPECT_FALSE(transcriber.state().isRecording);
}

}  // namespace
}  // namespace osmilune
