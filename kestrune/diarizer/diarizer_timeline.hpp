// The frame-level store the end-to-end diarizers write into: finalized per-frame speaker
// values (which never change) and the tentative look-ahead after them, turned into segments per
// speaker slot by a hysteresis segment builder that carries its state from chunk to chunk.
//
//   DiarizerTimeline timeline(DiarizerTimelineConfig::sortformerDefault());
//   auto update = timeline.addPredictions(finalized, tentative);   // throws DiarizerTimelineError
//   for (const auto& segment : update.finalizedSegments) ...
//
// Every public operation holds the timeline's lock from start to end, so it may be called from
// any thread; while holding it the timeline takes a speaker's lock, never the reverse.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrune/diarizer/diarizer_chunk_result.hpp"
#include "kestrune/diarizer/diarizer_segment.hpp"
#include "kestrune/diarizer/diarizer_speaker.hpp"
#include "kestrune/diarizer/diarizer_timeline_config.hpp"
#include "kestrune/diarizer/diarizer_timeline_error.hpp"

namespace kestrune::diarizer {

class DiarizerTimeline {
public:
    // The segment builder's state of one slot: idle, speaking (an open run) or pending (a closed
    // segment that the next run may still join).
    struct SegmentScratch {
        static constexpr std::int64_t noFrame = std::numeric_limits<std::int64_t>::min();
        bool speaking = false;
        bool hasSegment = false;
        std::int64_t startFrame = noFrame;
        std::int64_t endFrame = noFrame;
        float activitySum = 0;
        std::int64_t activeFrameCount = 0;
        std::int64_t unmergedStartFrame = noFrame;
        float unmergedActivitySum = 0;
        std::int64_t unmergedActiveFrameCount = 0;
        bool operator==(const SegmentScratch&) const = default;
    };

    class Snapshot {
    public:
        std::map<std::int64_t, DiarizerSpeaker::Snapshot> speakers;
        std::vector<float> finalizedPredictions;
        std::vector<float> tentativePredictions;
        std::int64_t numFinalizedFrames = 0;

    private:
        friend class DiarizerTimeline;
        std::vector<SegmentScratch> scratches;
    };

    struct ConfiguredSnapshot {
        DiarizerTimelineConfig config;
        Snapshot snapshot;
    };

    enum class KeptOnReset { nothing, namedSpeakers, allSpeakers, speakersWithoutSegments, speakersWithSegments };

    using SpeakerMap = std::map<std::int64_t, std::shared_ptr<DiarizerSpeaker>>;

    // Throws std::invalid_argument for fewer than 1 slot or a negative frame limit.
    explicit DiarizerTimeline(DiarizerTimelineConfig config);
    // Built from whole-session arrays as rebuild() builds them; throws DiarizerTimelineError.
    DiarizerTimeline(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                     DiarizerTimelineConfig config, bool isComplete);
    DiarizerTimeline(std::vector<float> allPredictions, DiarizerTimelineConfig config, bool isComplete);
    // Predictions, cursor and builder states as stored; speakers (new ids) only when the
    // configuration stores segments. Throws std::invalid_argument for another slot count.
    DiarizerTimeline(const Snapshot& snapshot, DiarizerTimelineConfig config);
    explicit DiarizerTimeline(const ConfiguredSnapshot& configured);
    DiarizerTimeline(const DiarizerTimeline&) = delete;
    DiarizerTimeline& operator=(const DiarizerTimeline&) = delete;

    const DiarizerTimelineConfig& config() const { return config_; }
    std::int64_t speakerCapacity() const { return config_.numSpeakers; }
    std::vector<float> finalizedPredictions() const;
    std::vector<float> tentativePredictions() const;
    std::int64_t numFinalizedFrames() const;
    std::int64_t numTentativeFrames() const;
    std::int64_t numFrames() const;
    // The slot map; the speaker objects are shared.
    SpeakerMap speakers() const;
    bool hasSegments() const;
    float finalizedDuration() const;
    float tentativeDuration() const;
    float duration() const;

    // Numbers the frames from the cursor, whatever the chunk's startFrame says.
    DiarizerTimelineUpdate addPredictions(std::vector<float> finalizedPredictions,
                                          std::vector<float> tentativePredictions);
    DiarizerTimelineUpdate addChunk(const DiarizerChunkResult& chunk);
    // Makes the tentative frames and segments final; the builder states stay as they are.
    void finalize();
    void reset(bool keepingSpeakers);
    void resetKeepingSpeakersWhere(const std::function<bool(const DiarizerSpeaker&)>& predicate);
    DiarizerTimelineUpdate rebuild(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                                   bool keepingSpeakers, bool isComplete);
    void rollback(const Snapshot& snapshot, bool keepingSpeakers);
    Snapshot takeSnapshot() const;

    // Without an index the first free slot; absent for a slot outside 0..<N or none free.
    std::shared_ptr<DiarizerSpeaker> upsertSpeaker(std::optional<std::string> name,
                                                   std::optional<std::int64_t> index = std::nullopt);
    std::shared_ptr<DiarizerSpeaker> upsertSpeaker(std::shared_ptr<DiarizerSpeaker> speaker,
                                                   std::optional<std::int64_t> index, bool transferCurrentSegment);
    std::shared_ptr<DiarizerSpeaker> removeSpeaker(std::int64_t index, bool clearCurrentSegment);

    // NaN when the value is not stored (trimmed, not yet finalized, or outside the slots).
    float probability(std::int64_t speaker, std::int64_t frame) const;
    float tentativeProbability(std::int64_t speaker, std::int64_t frame) const;

    // For tests and diagnostics: the builder state of a slot.
    SegmentScratch scratch(std::int64_t slot) const;

private:
    DiarizerTimelineUpdate addChunkUnlocked(const DiarizerChunkResult& chunk);
    void finalizeUnlocked();
    void resetUnlocked(bool keepingSpeakers);
    void clearSessionUnlocked();
    void updateSegments(std::span<const float> predictions, bool isFinalized, bool addTrailingTentative,
                        std::vector<DiarizerSegment>& finalizedOut, std::vector<DiarizerSegment>& tentativeOut);
    void emitSegment(std::int64_t slot, std::int64_t start, std::int64_t end, float sum, std::int64_t count,
                     bool finalized, std::vector<DiarizerSegment>& finalizedOut,
                     std::vector<DiarizerSegment>& tentativeOut);
    void trimPredictions();
    void verifyPredictionCounts(std::size_t finalized, std::size_t tentative) const;
    std::optional<std::int64_t> chooseSlotUnlocked(std::optional<std::int64_t> index) const;
    // The predictions, cursor and segment builders of the snapshot; throws std::invalid_argument
    // for a snapshot of another number of speaker slots.
    void restorePredictionsUnlocked(const Snapshot& snapshot);

    mutable std::mutex lock_;
    const DiarizerTimelineConfig config_;
    SpeakerMap speakers_;
    std::vector<float> finalizedPredictions_;
    std::vector<float> tentativePredictions_;
    std::int64_t finalizedCursorFrame_ = 0;
    std::vector<SegmentScratch> scratches_;
};

}  // namespace kestrune::diarizer
