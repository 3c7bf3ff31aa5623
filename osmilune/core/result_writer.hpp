// Saving one transcription result in a chosen folder: pretty-printed JSON, SRT or WebVTT.
//
//   WriteSRT writer("/home/me/Transcripts");
//   auto outcome = writer.write(*result, "meeting");        // writes meeting.srt
//   if (!outcome) show(outcome.errorDescription());
//
// Writers never throw to the caller and never create the folder; every file is written
// atomically, so a failed write leaves any earlier file as it was.
#pragma once

#include "osmilune/core/json_coding.hpp"
#include "osmilune/core/transcription_result.hpp"

#include <exception>
#include <map>
#include <optional>
#include <string>

namespace osmilune {

// The written file's URL ("file:///..."), or the error that stopped the write.
struct ResultWriteOutcome {
    std::optional<std::string> fileURL;
    std::exception_ptr error;

    explicit operator bool() const { return fileURL.has_value(); }
    std::string errorDescription() const;
};

class ResultWriting {
public:
    virtual ~ResultWriting() = default;
    virtual const std::string& outputDir() const = 0;
    // `to` is the file's base name, one path component without extension; `options` is
    // accepted for callers and ignored.
    virtual ResultWriteOutcome write(const TranscriptionResult& result, const std::string& to,
                                     const std::map<std::string, Json>& options = {}) const = 0;

    // "MM:SS<marker>mmm", or "HH:MM:SS<marker>mmm" from one hour on or when asked; computed
    // and truncated in 32-bit float (2.3 s shows 299 ms). Negative and NaN times count as 0.
    static std::string formatTime(float seconds, bool alwaysIncludeHours, const std::string& decimalMarker);
    // One SRT cue: index, "start --> end" with hours and ",", text, blank line.
    static std::string formatSegment(std::int64_t index, float start, float end, const std::string& text);
    // One VTT cue: "start --> end" with ".", text, blank line.
    static std::string formatTiming(float start, float end, const std::string& text);
};

class WriteJSON : public ResultWriting {
public:
    explicit WriteJSON(std::string outputDir) : outputDir_(std::move(outputDir)) {}
    const std::string& outputDir() const override { return outputDir_; }
    // The result's own encoding, pretty-printed; a non-finite number fails with nothing written.
    ResultWriteOutcome write(const TranscriptionResult& result, const std::string& to,
                             const std::map<std::string, Json>& options = {}) const override;

private:
    std::string outputDir_;
};

class WriteSRT : public ResultWriting {
public:
    explicit WriteSRT(std::string outputDir) : outputDir_(std::move(outputDir)) {}
    const std::string& outputDir() const override { return outputDir_; }
    // One cue per word of a segment with words, else one per segment, numbered from 1.
    ResultWriteOutcome write(const TranscriptionResult& result, const std::string& to,
                             const std::map<std::string, Json>& options = {}) const override;

private:
    std::string outputDir_;
};

class WriteVTT : public ResultWriting {
public:
    explicit WriteVTT(std::string outputDir) : outputDir_(std::move(outputDir)) {}
    const std::string& outputDir() const override { return outputDir_; }
    // "WEBVTT\n\n" and the cues of the SRT writer, without indexes.
    ResultWriteOutcome write(const TranscriptionResult& result, const std::string& to,
                             const std::map<std::string, Json>& options = {}) const override;

private:
    std::string outputDir_;
};

}  // namespace osmilune
