#include "app/library/missing_audio.hpp"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/unicode/icu_text.hpp"

namespace quorvane::library {
namespace {

using storage::RecordingMeta;

constexpr double shortestGap = 0.5;
// A track that received nothing this long is restarted as stalled.
constexpr double stalledTrack = 2.0;

double endOf(const RecordingMeta::Track& track) {
    double end = 0;
    for (const auto& segment : *track.segmentInfo) end = std::max(end, segment.startSec + segment.durationSec);
    return end;
}

std::string durationText(double seconds) {
    // Rounded halves away from zero, as std::round does.
    const auto whole = static_cast<std::int64_t>(std::round(seconds));
    const std::int64_t minutes = whole / 60;
    const std::int64_t rest = whole % 60;
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    if (minutes > 0) measures.emplace_back(icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status);
    if (rest > 0 || minutes == 0) {
        measures.emplace_back(icu::Formattable(rest), icu::MeasureUnit::createSecond(status), status);
    }
    icu::MeasureFormat format(icu::Locale::getDefault(), UMEASFMT_WIDTH_WIDE, status);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status)) return std::to_string(whole) + " seconds";
    return platform::unicode::fromIcuText(text);
}

}  // namespace

std::vector<AudioGap> gapsOf(const RecordingMeta::Track& track) {
    std::vector<AudioGap> gaps;
    if (!track.segmentInfo) return gaps;
    const auto& segments = *track.segmentInfo;
    for (size_t i = 1; i < segments.size(); ++i) {
        const double gap = segments[i].startSec - (segments[i - 1].startSec + segments[i - 1].durationSec);
        if (gap >= shortestGap) gaps.push_back({&segments[i - 1], &segments[i], gap});
    }
    return gaps;
}

double missingSeconds(const RecordingMeta::Track& track) {
    double missing = 0;
    for (const auto& gap : gapsOf(track)) missing += gap.seconds;
    return missing;
}

double missingAtEnd(const RecordingMeta::Track& track, const RecordingMeta::Track& other) {
    if (!track.segmentInfo || !other.segmentInfo) return 0;
    const double missing = endOf(other) - endOf(track);
    return missing >= stalledTrack ? missing : 0;
}

double missingSeconds(const RecordingMeta::Track& track, const RecordingMeta::Track& other) {
    return missingSeconds(track) + missingAtEnd(track, other);
}

std::string_view missingAudioEnd(const RecordingMeta::Track& system, const RecordingMeta::Track& mic) {
    return missingAtEnd(system, mic) > 0 || missingAtEnd(mic, system) > 0 ? missingAtEndText : missingAudioEndText;
}

std::optional<std::string> audioOfTracks(double systemSec, double micSec, double least) {
    struct Candidate {
        double seconds;
        const char* label;
    };
    const Candidate candidates[] = {{systemSec, "the other side's audio"}, {micSec, "your microphone"}};
    std::string joined;
    for (const auto& candidate : candidates) {
        if (!(candidate.seconds >= least)) continue;
        if (!joined.empty()) joined += " and ";
        joined += durationText(candidate.seconds) + " of " + candidate.label;
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

std::optional<std::string> missingAudio(double systemSec, double micSec) {
    return audioOfTracks(systemSec, micSec, shortestGap);
}

std::optional<std::string> missingAudio(const RecordingMeta& meta) {
    return missingAudio(missingSeconds(meta.system, meta.mic), missingSeconds(meta.mic, meta.system));
}

}  // namespace quorvane::library
