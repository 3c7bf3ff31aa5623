#include "app/diagnostics/repeat_limiter.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace quorvane::diagnostics {
namespace {

// Kinds kept at most; beyond it the ones whose window is over go.
constexpr std::size_t keptKinds = 256;

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

RepeatLimiter::RepeatLimiter(Now now) : now_(std::move(now)) {}

std::string RepeatLimiter::kindOf(std::string_view line) {
    std::string kind;
    kind.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        if (!isHexDigit(line[at])) {
            kind += line[at++];
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && isHexDigit(line[end])) ++end;
        const auto run = line.substr(at, end - at);
        const bool number = std::any_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number) {
            kind += '#';
        } else {
            kind += run;
        }
        at = end;
    }
    return kind;
}

RepeatLimiter::Admission RepeatLimiter::admit(std::string_view line) {
    const auto time = now_();
    std::string key = kindOf(line);
    std::lock_guard lock(mutex_);
    auto found = kinds_.find(key);
    if (found != kinds_.end() && time - found->second.since < window) {
        Kind& kind = found->second;
        if (kind.said <= debugLines) {
            ++kind.said;
            return {Level::debug, 0};
        }
        ++kind.leftOut;
        return {Level::leftOut, 0};
    }
    Admission admission;
    if (found != kinds_.end()) {
        admission.leftOutBefore = found->second.leftOut;
        found->second = {time, 1, 0};
        return admission;
    }
    if (kinds_.size() >= keptKinds) {
        std::erase_if(kinds_, [&](const auto& entry) { return time - entry.second.since >= window; });
    }
    if (kinds_.size() < keptKinds) kinds_.emplace(std::move(key), Kind{time, 1, 0});
    return admission;
}

}  // namespace quorvane::diagnostics
