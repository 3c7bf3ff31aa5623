#include "kestrune/diarizer/diarization_der.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "kestrune/diarizer/hungarian_assignment.hpp"

namespace kestrune::diarizer {
namespace {

// Room for a day of speech by dozens of speakers on a 10 ms grid; a grid beyond it is a
// caller's mistake, not a recording.
constexpr double maxWorkingBytes = 0x1p30;

struct Speakers {
    std::vector<std::string> labels;
    std::vector<std::size_t> indexOfSegment;
};

Speakers indexSpeakers(const std::vector<DERSpeakerSegment>& segments) {
    Speakers speakers;
    std::unordered_map<std::string, std::size_t> index;
    for (const auto& segment : segments) {
        auto [it, inserted] = index.try_emplace(segment.speaker, speakers.labels.size());
        if (inserted) speakers.labels.push_back(segment.speaker);
        speakers.indexOfSegment.push_back(it->second);
    }
    return speakers;
}

std::int64_t clampFrame(double frame, std::int64_t frames) {
    if (!(frame > 0)) return 0;
    if (frame >= static_cast<double>(frames)) return frames;
    return static_cast<std::int64_t>(frame);
}

// Frame-major activity, one byte per speaker.
std::vector<std::uint8_t> activity(const std::vector<DERSpeakerSegment>& segments, const Speakers& speakers,
                                   std::int64_t frames, double frameStep) {
    const auto width = speakers.labels.size();
    std::vector<std::uint8_t> active(static_cast<std::size_t>(frames) * width, 0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& segment = segments[i];
        if (!(segment.start < segment.end)) continue;
        // The nearest frame, halves rounded down.
        const auto first = clampFrame(std::ceil(segment.start / frameStep - 0.5), frames);
        const auto end = clampFrame(std::ceil(segment.end / frameStep - 0.5), frames);
        for (auto frame = first; frame < end; ++frame)
            active[static_cast<std::size_t>(frame) * width + speakers.indexOfSegment[i]] = 1;
    }
    return active;
}

}  // namespace

DERResult DiarizationDER::compute(const std::vector<DERSpeakerSegment>& ref,
                                  const std::vector<DERSpeakerSegment>& hyp, double frameStep, double collar) {
    if (!(frameStep > 0) || !std::isfinite(frameStep))
        throw std::invalid_argument("The frame step of a diarization error rate must be a positive number of seconds");
    if (!(collar >= 0) || !std::isfinite(collar))
        throw std::invalid_argument("The collar of a diarization error rate cannot be negative");

    for (const auto* list : {&ref, &hyp})
        for (const auto& segment : *list)
            if (!std::isfinite(segment.start) || !std::isfinite(segment.end))
                throw std::invalid_argument("The segments of a diarization error rate need finite times");

    const Speakers refSpeakers = indexSpeakers(ref);
    const Speakers hypSpeakers = indexSpeakers(hyp);
    const auto r = refSpeakers.labels.size();
    const auto h = hypSpeakers.labels.size();
    double maxEnd = 0;
    for (const auto* list : {&ref, &hyp})
        for (const auto& segment : *list) maxEnd = std::max(maxEnd, segment.end);
    DERResult result;
    if (ref.empty() && hyp.empty()) return result;
    // The activity matrices and the scored mask hold a byte per frame and speaker, the
    // co-occurrence and cost matrices 8 bytes per speaker pair.
    const double gridFrames = std::ceil(maxEnd / frameStep) + 1;
    const double side = static_cast<double>(std::max(r, h));
    const double bytes = gridFrames * static_cast<double>(r + h + 1) + 8 * (static_cast<double>(r) * h + side * side);
    if (!(bytes <= maxWorkingBytes))
        throw std::invalid_argument("The segments of a diarization error rate span more frames than can be held");
    const auto frames = static_cast<std::int64_t>(gridFrames);

    const auto refActive = activity(ref, refSpeakers, frames, frameStep);
    const auto hypActive = activity(hyp, hypSpeakers, frames, frameStep);

    std::vector<std::int64_t> co(h * r, 0);
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        const auto* refRow = refActive.data() + static_cast<std::size_t>(frame) * r;
        const auto* hypRow = hypActive.data() + static_cast<std::size_t>(frame) * h;
        for (std::size_t hi = 0; hi < h; ++hi) {
            if (!hypRow[hi]) continue;
            for (std::size_t ri = 0; ri < r; ++ri) co[hi * r + ri] += refRow[ri];
        }
    }

    const auto n = std::max(r, h);
    const std::int64_t maxCo = co.empty() ? 0 : *std::max_element(co.begin(), co.end());
    std::vector<std::int64_t> cost(n * n, maxCo);
    for (std::size_t hi = 0; hi < h; ++hi)
        for (std::size_t ri = 0; ri < r; ++ri) cost[hi * n + ri] = maxCo - co[hi * r + ri];
    const auto columns = HungarianAssignment::solve(cost, static_cast<std::int64_t>(n));
    std::vector<std::int64_t> mapped(h, -1);
    for (std::size_t hi = 0; hi < h; ++hi) {
        const auto column = columns[hi];
        if (column >= 0 && static_cast<std::size_t>(column) < r && co[hi * r + static_cast<std::size_t>(column)] > 0) {
            mapped[hi] = column;
            result.mapping[hypSpeakers.labels[hi]] = refSpeakers.labels[static_cast<std::size_t>(column)];
        }
    }

    std::vector<std::uint8_t> scored(static_cast<std::size_t>(frames), 1);
    if (collar > 0) {
        for (const auto& segment : ref) {
            if (!(segment.start < segment.end)) continue;
            for (const double boundary : {segment.start, segment.end}) {
                const auto first = clampFrame(std::floor((boundary - collar / 2) / frameStep), frames);
                const auto end = clampFrame(std::ceil((boundary + collar / 2) / frameStep), frames);
                std::fill(scored.begin() + first, scored.begin() + end, 0);
            }
        }
    }

    std::int64_t miss = 0, falseAlarm = 0, confusion = 0, refCount = 0;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        if (!scored[static_cast<std::size_t>(frame)]) continue;
        const auto* refRow = refActive.data() + static_cast<std::size_t>(frame) * r;
        const auto* hypRow = hypActive.data() + static_cast<std::size_t>(frame) * h;
        std::int64_t nRef = 0, nHyp = 0, nCorrect = 0;
        for (std::size_t ri = 0; ri < r; ++ri) nRef += refRow[ri];
        for (std::size_t hi = 0; hi < h; ++hi) {
            if (!hypRow[hi]) continue;
            ++nHyp;
            if (mapped[hi] >= 0 && refRow[static_cast<std::size_t>(mapped[hi])]) ++nCorrect;
        }
        miss += std::max<std::int64_t>(nRef - nHyp, 0);
        falseAlarm += std::max<std::int64_t>(nHyp - nRef, 0);
        confusion += std::min(nRef, nHyp) - nCorrect;
        refCount += nRef;
    }
    result.miss = static_cast<double>(miss) * frameStep;
    result.falseAlarm = static_cast<double>(falseAlarm) * frameStep;
    result.confusion = static_cast<double>(confusion) * frameStep;
    result.totalRefSpeech = static_cast<double>(refCount) * frameStep;
    if (result.totalRefSpeech > 0)
        result.der = (result.confusion + result.falseAlarm + result.miss) / result.totalRefSpeech;
    return result;
}

}  // namespace kestrune::diarizer
