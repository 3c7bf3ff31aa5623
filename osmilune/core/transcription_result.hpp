// What a transcription hands back: results with their segments and word timings.
#pragma once

#include "osmilune/core/json_coding.hpp"
#include "osmilune/core/transcription_timings.hpp"
#include "tarvenic/core/concurrency_utilities.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

struct WordTiming {
    std::string word;
    std::vector<std::int64_t> tokens;
    float start = 0;
    float end = 0;
    float probability = 0;

    float duration() const { return end - start; }
    // Texts compare by canonical equivalence, floats numerically (-0 == +0, NaN != NaN).
    bool operator==(const WordTiming& other) const;
    Json toJson() const;
    static WordTiming fromJson(const Json& json);
};

struct TranscriptionSegment {
    std::int64_t id = 0;
    std::int64_t seek = 0;  // 16 kHz sample where the segment's window began
    float start = 0;
    float end = 0;
    std::string text;
    std::vector<std::int64_t> tokens;
    std::vector<std::map<std::int64_t, float>> tokenLogProbs;
    float temperature = 0;
    float avgLogprob = 0;
    float compressionRatio = 0;
    float noSpeechProb = 0;
    std::optional<std::vector<WordTiming>> words;

    float duration() const { return end - start; }
    bool operator==(const TranscriptionSegment& other) const;
    Json toJson() const;
    static TranscriptionSegment fromJson(const Json& json);
};

// Hashes agreeing with the equalities above.
std::size_t hashValue(const WordTiming& word);
std::size_t hashValue(const TranscriptionSegment& segment);

// A result shared between tasks: every field sits behind a lock of its own, so a reader may
// see one field of one moment and another of the next.
class TranscriptionResult {
public:
    TranscriptionResult(std::string text, std::vector<TranscriptionSegment> segments, std::string language,
                        TranscriptionTimings timings, std::optional<float> seekTime = std::nullopt);
    virtual ~TranscriptionResult() = default;

    std::string text() const { return text_.wrappedValue(); }
    void setText(std::string value) { text_.setWrappedValue(std::move(value)); }
    std::vector<TranscriptionSegment> segments() const { return segments_.wrappedValue(); }
    void setSegments(std::vector<TranscriptionSegment> value) { segments_.setWrappedValue(std::move(value)); }
    std::string language() const { return language_.wrappedValue(); }
    void setLanguage(std::string value) { language_.setWrappedValue(std::move(value)); }
    TranscriptionTimings timings() const { return timings_.wrappedValue(); }
    void setTimings(TranscriptionTimings value) { timings_.setWrappedValue(std::move(value)); }
    std::optional<float> seekTime() const { return seekTime_.wrappedValue(); }
    void setSeekTime(std::optional<float> value) { seekTime_.setWrappedValue(value); }
    // In-place changes: copy out, change, store back (two critical sections, not atomic).
    template <typename Change>
    void modifySegments(Change&& change) { segments_.mutate(std::forward<Change>(change)); }
    template <typename Change>
    void modifyTimings(Change&& change) { timings_.mutate(std::forward<Change>(change)); }

    std::vector<WordTiming> allWords() const;
    virtual void logSegments() const;
    virtual void logTimings() const;

    // "seekTime" is always written, null when absent, and required on reading.
    virtual Json toJson() const;
    static std::shared_ptr<TranscriptionResult> fromJson(const Json& json);

private:
    tarvenic::PropertyLock<std::string> text_;
    tarvenic::PropertyLock<std::vector<TranscriptionSegment>> segments_;
    tarvenic::PropertyLock<std::string> language_;
    tarvenic::PropertyLock<TranscriptionTimings> timings_;
    tarvenic::PropertyLock<std::optional<float>> seekTime_;
};

// The same result as a plain value; "seekTime" is left out when absent and optional to read.
struct TranscriptionResultStruct {
    std::string text;
    std::vector<TranscriptionSegment> segments;
    std::string language;
    TranscriptionTimings timings;
    std::optional<float> seekTime;

    Json toJson() const;
    static TranscriptionResultStruct fromJson(const Json& json);
};

}  // namespace osmilune
