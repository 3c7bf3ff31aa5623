#include "app/storage/talk_time.hpp"

#include <algorithm>
#include <limits>
#include <map>

namespace quorvane::storage {

std::vector<TalkTime::Interval> TalkTime::merge(std::vector<Interval> intervals) {
    std::ranges::stable_sort(intervals, {}, &Interval::lower);
    std::vector<Interval> joined;
    for (const auto& interval : intervals) {
        if (joined.empty() || interval.lower > joined.back().upper) {
            joined.push_back(interval);
        } else {
            joined.back().upper = std::max(joined.back().upper, interval.upper);
        }
    }
    return joined;
}

// Sums are taken wider than double: a transcript's times are any finite numbers, and
// a phrase from -1e308 to 1e308, or two speakers of 1e308 seconds, overflowed to
// infinity, which made every share NaN or 0.
double TalkTime::total(const std::vector<Interval>& intervals) {
    long double seconds = 0;
    for (const auto& interval : intervals)
        seconds += static_cast<long double>(interval.upper) - static_cast<long double>(interval.lower);
    return static_cast<double>(std::min<long double>(seconds, std::numeric_limits<double>::max()));
}

TalkTime::TalkTime(const Transcript& transcript, std::optional<double> duration) {
    // Keyed by text form, which is also the order of ties below.
    std::map<std::string, std::pair<Transcript::Speaker, std::vector<Interval>>> bySpeaker;
    std::vector<Interval> all;
    for (const auto& segment : transcript.segments) {
        if (segment.dropped || !(segment.start < segment.end)) continue;
        const Interval interval{segment.start, segment.end};
        auto& entry = bySpeaker.try_emplace(segment.speaker.text(), segment.speaker, std::vector<Interval>{})
                          .first->second;
        entry.second.push_back(interval);
        all.push_back(interval);
    }

    for (auto& [text, entry] : bySpeaker) {
        std::vector<Interval> intervals = merge(std::move(entry.second));
        const double seconds = total(intervals);
        speakers.push_back({.speaker = entry.first, .seconds = seconds, .intervals = std::move(intervals)});
    }
    // Stable on a list already in text order, so equal seconds stay in that order.
    std::ranges::stable_sort(speakers, std::greater<>{}, &Speaker::seconds);

    const std::vector<Interval> covered = merge(std::move(all));
    const double latestEnd = covered.empty() ? 0 : covered.back().upper;
    length = duration.value_or(0);
    if (latestEnd >= length) length = latestEnd;
    silence = std::max(0.0, length - total(covered));
}

double TalkTime::share(const Speaker& speaker) const {
    long double sum = 0;
    for (const auto& entry : speakers) sum += entry.seconds;
    return sum > 0 ? static_cast<double>(speaker.seconds / sum) : 0;
}

}  // namespace quorvane::storage
