// The text normalizers' one step: every match of an expression rewritten from its groups. The
// result is built from the front, so the time is linear in the text however many matches it
// holds. Header-only, for the front ends that do not link the synthesis library. Pure; the
// expression may be shared by any number of threads.
//
//   rewritingMatches(digits, "a 1 b", [](const MatchGroups& g) { return std::optional<std::string>("one"); });
//   // "a one b"
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

// groups[0] is the whole match; a group that took no part is empty.
using MatchGroups = std::vector<std::string_view>;

// `text` with each match replaced by what `rewrite` gives for its groups; a match it gives none
// for stays as it is. A stop request ends it with CancellationError, looked at match by match.
inline std::string rewritingMatches(const platform::unicode::Regex& regex, std::string_view text,
                                    const std::function<std::optional<std::string>(const MatchGroups&)>& rewrite,
                                    const std::stop_token& stop = {}) {
    std::string out;
    std::size_t copied = 0;
    MatchGroups groups;
    const auto each = [&](const platform::unicode::RegexMatch& match) {
        groups.clear();
        for (const auto& group : match.groups)
            groups.push_back(group ? text.substr(group->lower, group->upper - group->lower) : std::string_view());
        auto replacement = rewrite(groups);
        if (!replacement) return true;
        const auto range = match.range();
        out.append(text.substr(copied, range.lower - copied));
        out += *replacement;
        copied = range.upper;
        return true;
    };
    if (stop.stop_possible()) {
        // One search at a time, so that a stop ends a long text's search too.
        regex.forEachMatch(text, [&](const platform::unicode::RegexMatch& match) {
            throwIfStopRequested(stop);
            return each(match);
        });
    } else {
        for (const auto& match : regex.matches(text)) each(match);  // the normalizers' many short searches
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace kestrune::tts
