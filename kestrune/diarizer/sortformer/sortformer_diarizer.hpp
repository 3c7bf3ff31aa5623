// The streaming Sortformer diarizer: audio in pieces of any size becomes log-mel frames as soon
// as their windows are complete; the frames are cut into model chunks with left and right
// context, run with the speaker cache and FIFO of the streaming state, and every call's
// finalized and tentative probabilities go into the timeline it owns. Known voices can be
// enrolled into slots first; whole recordings run through the same state in one call.
//
//   SortformerDiarizer diarizer(SortformerConfig::defaultConfig());
//   diarizer.initialize(SortformerModels::loadFromHub(SortformerConfig::defaultConfig()));
//   diarizer.addAudio(samples, std::nullopt);
//   if (auto update = diarizer.process()) ... update->finalizedSegments ...
//   diarizer.finalizeSession();
//
// Every public operation holds the diarizer's (non-recursive) lock for its whole run; the
// timeline's lock is only ever taken inside it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "kestrune/diarizer/diarizer.hpp"
#include "kestrune/diarizer/sortformer/sortformer_models.hpp"
#include "kestrune/diarizer/sortformer/sortformer_state_updater.hpp"
#include "kestrune/diarizer/sortformer/sortformer_streaming_state.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"

namespace kestrune {

class SortformerDiarizer final : public diarizer::Diarizer {
public:
    using DiarizerTimeline = diarizer::DiarizerTimeline;
    using DiarizerTimelineUpdate = diarizer::DiarizerTimelineUpdate;
    using DiarizerSpeaker = diarizer::DiarizerSpeaker;

    // The timeline takes the timeline configuration with the model's slot count.
    explicit SortformerDiarizer(SortformerConfig config = SortformerConfig::defaultConfig(),
                                diarizer::DiarizerTimelineConfig timelineConfig =
                                    diarizer::DiarizerTimelineConfig::sortformerDefault());

    // Loads the package at the path (errors pass through, nothing changes), then installs it.
    void initialize(const std::filesystem::path& mainModelPath,
                    std::optional<platform::ml::ComputeUnits> computeUnits = std::nullopt);
    // Installs the models with a fresh state; a model declaring another geometry is logged at
    // error level and installed anyway.
    void initialize(SortformerModels models);

    // A stop request ends the next model run of any call with CancellationError.
    void setStopToken(std::stop_token stop);

    bool isAvailable() const override;
    std::int64_t numFramesProcessed() const override;
    std::optional<std::int64_t> targetSampleRate() const override { return config_.sampleRate; }
    std::optional<double> modelFrameHz() const override {
        return 1.0 / static_cast<double>(config_.frameDurationSeconds());
    }
    std::optional<std::int64_t> numSpeakers() const override { return config_.numSpeakers; }
    std::shared_ptr<DiarizerTimeline> timeline() const override;
    const SortformerConfig& config() const { return config_; }
    SortformerStreamingState state() const;

    // Audio without a rate or at 16 kHz is taken as it is, any other rate is resampled first.
    // After finalizeSession() audio is dropped with a one-time warning.
    void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate = std::nullopt) override;
    // Every chunk the buffered audio allows, as one timeline update; absent when none is ready.
    std::optional<DiarizerTimelineUpdate> process() override;
    std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                  std::optional<double> sourceSampleRate) override;
    // Closes the audio, runs the rest, makes the last look-ahead final and finalizes the
    // timeline; absent when already finalized or nothing came.
    std::optional<DiarizerTimelineUpdate> finalizeSession() override;
    // A new session; speakers are removed, the models stay.
    void reset() override;
    // Releases the models and the state.
    void cleanup() override;

    // Runs one voice through the model and names the slot it lands in; the voice stays in the
    // speaker cache so later audio keeps that slot. Absent (with a warning) for too little
    // audio, no speech, or a named slot without permission to overwrite.
    std::shared_ptr<DiarizerSpeaker> enrollSpeaker(std::span<const float> audio,
                                                   std::optional<double> sourceSampleRate,
                                                   std::optional<std::string> name,
                                                   bool overwritingAssignedSpeakerName) override;
    // The whole recording at once into the timeline. Without a keep flag, enrolled speakers
    // are kept when nothing was streamed since the last reset.
    std::shared_ptr<DiarizerTimeline> processComplete(std::span<const float> samples,
                                                      std::optional<double> sourceSampleRate,
                                                      std::optional<bool> keepingEnrolledSpeakers,
                                                      bool finalizeOnCompletion,
                                                      ProgressCallback progressCallback) override;
    std::shared_ptr<DiarizerTimeline> processComplete(const std::filesystem::path& audioFile,
                                                      std::optional<bool> keepingEnrolledSpeakers,
                                                      bool finalizeOnCompletion,
                                                      ProgressCallback progressCallback) override;

private:
    struct Chunk {
        std::vector<float> features;
        std::int64_t length = 0;
    };

    std::vector<float> normalized(std::span<const float> samples, std::optional<double> sourceSampleRate) const;
    void installModels(SortformerModels models);
    void appendAudio(std::span<const float> samples);
    void resetMelStream();
    void resetBuffers(bool keepingSpeakers);
    void emitCompleteFrames();
    void emitFrames(std::int64_t count);
    void closeAudio();
    std::optional<Chunk> nextChunk();
    // Every ready chunk through the model and the state update; absent when none was ready.
    std::optional<diarizer::DiarizerChunkResult> runChunks();
    SortformerModels::MainModelOutput runModel(const std::vector<float>& features, std::int64_t length);
    std::optional<DiarizerTimelineUpdate> processUnlocked();
    std::shared_ptr<DiarizerTimeline> processCompleteUnlocked(std::span<const float> samples,
                                                              std::optional<bool> keepingEnrolledSpeakers,
                                                              bool finalizeOnCompletion,
                                                              const ProgressCallback& progressCallback);

    mutable std::mutex lock_;
    const std::shared_ptr<DiarizerTimeline> timeline_;
    SortformerStreamingState state_;
    std::int64_t numFramesProcessed_ = 0;
    std::int64_t realSamplesReceived_ = 0;
    bool finalized_ = false;
    const SortformerConfig config_;
    AppLogger logger_{"SortformerDiarizerPipeline"};
    SortformerStateUpdater stateUpdater_;
    std::optional<SortformerModels> models_;
    AudioMelSpectrogram melSpectrogram_;
    std::vector<float> audioBuffer_;
    float lastAudioSample_ = 0;
    std::int64_t melFramesEmitted_ = 0;
    bool melInputExhausted_ = false;
    bool warnedDroppedAudio_ = false;
    std::vector<float> featureBuffer_;
    std::int64_t startFeat_ = 0;
    std::int64_t diarizerChunkIndex_ = 0;
    std::stop_token stop_;
};

}  // namespace kestrune
