// The streaming LS-EEND diarizer: one model and one feature provider, every output frame final
// as soon as it is produced and written into the timeline. Known voices can be enrolled
// mid-stream into the slot the model gives them. No lock of its own: calls on one instance must
// not overlap.
//
//   LSEENDDiarizer diarizer(ModelNames::LSEEND::Variant::dihard3, ModelNames::LSEEND::StepSize::step100ms);
//   auto update = diarizer.process(samples, 48000.0);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

#include "kestrune/diarizer/diarizer.hpp"
#include "kestrune/diarizer/ls-eend/lseend_feature_provider.hpp"
#include "kestrune/diarizer/ls-eend/lseend_model.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune {

class LSEENDDiarizer : public diarizer::Diarizer {
public:
    using DiarizerTimeline = diarizer::DiarizerTimeline;
    using DiarizerTimelineUpdate = diarizer::DiarizerTimelineUpdate;
    using DiarizerSpeaker = diarizer::DiarizerSpeaker;

    // Without a configuration: 1 slot at 0.1 s with the default thresholds; the model's slot
    // count and frame duration replace the caller's whenever a model is installed.
    explicit LSEENDDiarizer(std::optional<diarizer::DiarizerTimelineConfig> timelineConfig = std::nullopt);
    LSEENDDiarizer(std::shared_ptr<LSEENDModel> model,
                   std::optional<diarizer::DiarizerTimelineConfig> timelineConfig = std::nullopt);
    // The variant's model for the step from the default models folder (downloaded when it is not
    // there), run on the CPU. Download and load errors pass on.
    LSEENDDiarizer(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                   std::optional<diarizer::DiarizerTimelineConfig> timelineConfig = std::nullopt,
                   std::stop_token stop = {});

    // A new provider and a new timeline; the session starts over.
    void initialize(std::shared_ptr<LSEENDModel> model);
    // The same with the variant's model for the step from below `cacheDirectory` (default: the
    // models folder), downloaded when it is not there. A failed download or load changes nothing.
    void initialize(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                    const std::optional<std::filesystem::path>& cacheDirectory,
                    platform::ml::ComputeUnits computeUnits, const DownloadProgressHandler& progressHandler = {},
                    std::stop_token stop = {});

    bool isAvailable() const override { return model_ && session_; }
    std::int64_t numFramesProcessed() const override { return timeline_->numFinalizedFrames(); }
    std::optional<std::int64_t> targetSampleRate() const override;
    std::optional<double> modelFrameHz() const override;
    std::optional<std::int64_t> numSpeakers() const override;
    std::shared_ptr<DiarizerTimeline> timeline() const override { return timeline_; }
    void setTimeline(std::shared_ptr<DiarizerTimeline> timeline) { timeline_ = std::move(timeline); }

    // Nothing to add succeeds without a model; samples need one (LSEENDError::notInitialized).
    void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate = std::nullopt) override;
    std::optional<DiarizerTimelineUpdate> process() override;
    std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                  std::optional<double> sourceSampleRate) override;
    std::shared_ptr<DiarizerTimeline> processComplete(std::span<const float> samples,
                                                      std::optional<double> sourceSampleRate,
                                                      std::optional<bool> keepingEnrolledSpeakers,
                                                      bool finalizeOnCompletion,
                                                      ProgressCallback progressCallback) override;
    std::shared_ptr<DiarizerTimeline> processComplete(const std::filesystem::path& audioFile,
                                                      std::optional<bool> keepingEnrolledSpeakers,
                                                      bool finalizeOnCompletion,
                                                      ProgressCallback progressCallback) override;
    std::optional<DiarizerTimelineUpdate> finalizeSession() override;
    void reset() override;
    void cleanup() override;
    // Absent, with provider, model state, timeline and counter as before, when the audio yields
    // no segment or the slot it lands in holds a name that may not be overwritten.
    std::shared_ptr<DiarizerSpeaker> enrollSpeaker(std::span<const float> audio,
                                                   std::optional<double> sourceSampleRate,
                                                   std::optional<std::string> name,
                                                   bool overwritingAssignedSpeakerName) override;

private:
    LSEENDFeatureProvider& session();
    std::optional<DiarizerTimelineUpdate> flush(bool recordFrames, const ProgressCallback& progressCallback);
    void finishComplete(bool finalizeOnCompletion, const ProgressCallback& progressCallback);
    void startComplete(std::optional<bool> keepingEnrolledSpeakers);

    std::shared_ptr<LSEENDModel> model_;
    std::unique_ptr<LSEENDFeatureProvider> session_;
    std::shared_ptr<DiarizerTimeline> timeline_;
    std::int64_t framesFedToModel_ = 0;
    diarizer::DiarizerTimelineConfig timelineConfig_;
    bool finalized_ = false;
    AppLogger logger_{"LSEENDDiarizer"};
};

}  // namespace kestrune
