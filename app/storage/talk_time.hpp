#pragma once

#include <optional>
#include <vector>

#include "app/storage/transcript.hpp"

namespace quorvane::storage {

// How long each speaker of a transcript talked, when, and how much of the
// call nobody talked. Computed on demand from the visible phrases; never stored.
struct TalkTime {
    // A closed interval of seconds.
    struct Interval {
        double lower = 0;
        double upper = 0;
        friend bool operator==(const Interval&, const Interval&) = default;
    };

    struct Speaker {
        Transcript::Speaker speaker = Transcript::Speaker::others();
        double seconds = 0;
        // Sorted, disjoint, separated by gaps: touching phrases are joined.
        std::vector<Interval> intervals;
        friend bool operator==(const Speaker&, const Speaker&) = default;
    };

    // Longest talker first; ties by the speaker's text form.
    std::vector<Speaker> speakers;
    double length = 0;   // the duration, or the last phrase's end when that is later
    double silence = 0;  // never below 0

    // `duration` is the recording's length in seconds, absent while unknown.
    TalkTime(const Transcript& transcript, std::optional<double> duration);

    // The speaker's part of all talk (not of the call), 0...1; 0 when nobody talked.
    double share(const Speaker& speaker) const;

    friend bool operator==(const TalkTime&, const TalkTime&) = default;

private:
    static std::vector<Interval> merge(std::vector<Interval> intervals);
    static double total(const std::vector<Interval>& intervals);
};

}  // namespace quorvane::storage
