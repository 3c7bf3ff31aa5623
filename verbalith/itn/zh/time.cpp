#include "verbalith/itn/zh/time.hpp"

#include <cstdio>

#include "verbalith/itn/zh/cardinal.hpp"

namespace verbalith::itn::zh::time {

namespace {

using cardinal::CharText;

bool isPoint(char32_t c) {
    return c == U'点' || c == U'點';
}

std::string twoDigits(std::int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
    return buffer;
}

struct Match {
    std::size_t start;  // first character of the match
    std::size_t end;    // one past its last character
    std::string written;
};

class Scanner {
public:
    explicit Scanner(const CharText& t) : t_(t) {}

    // The form that matches at `at`, never reaching back before `from`.
    std::optional<Match> at(std::size_t from, std::size_t at) const {
        const char32_t c = t_.chars[at];
        if ((c == U'分' || c == U'秒') && at > from && at + 1 < t_.size() && t_.chars[at + 1] == U'钟') {
            const std::size_t start = runBefore(from, at);
            if (const std::optional<std::int64_t> n = read(start, at)) {
                return Match{start, at + 2, std::to_string(*n) + (c == U'分' ? "分钟" : "秒钟")};
            }
            return std::nullopt;
        }
        if (!isPoint(c) || at == from) return std::nullopt;
        const std::size_t start = runBefore(from, at);
        const std::optional<std::int64_t> hour = read(start, at);
        if (!hour) return std::nullopt;
        const std::string hourOnly = std::to_string(*hour) + "点";
        if (at + 1 == t_.size()) return Match{start, at + 1, hourOnly};
        // "一点儿" and "一点点" are a little, not one o'clock.
        if (t_.chars[at + 1] == U'儿' || t_.chars[at + 1] == U'点') return std::nullopt;
        if (t_.chars[at + 1] == U'半') return Match{start, at + 2, hourOnly + "半"};
        const std::size_t runEnd = runAfter(at + 1);
        const char32_t next = runEnd < t_.size() ? t_.chars[runEnd] : 0;
        if (runEnd > at + 1 && next == U'分') {
            if (const std::optional<std::int64_t> minute = read(at + 1, runEnd)) {
                return withSeconds(start, *hour, *minute, runEnd + 1);
            }
        }
        if (runEnd > at + 1 && next == U'刻') {
            if (const std::optional<std::int64_t> quarter = read(at + 1, runEnd)) {
                return Match{start, runEnd + 1, hourOnly + std::to_string(*quarter) + "刻"};
            }
        }
        if (t_.chars[at + 1] == U'零' && runEnd > at + 2 && next == U'分') {
            if (const std::optional<std::int64_t> minute = read(at + 2, runEnd)) {
                return withSeconds(start, *hour, *minute, runEnd + 1);
            }
        }
        if (!cardinal::zh_digit_value(t_.chars[at + 1])) return Match{start, at + 1, hourOnly};
        return std::nullopt;  // a decimal: 三点五
    }

private:
    std::size_t runBefore(std::size_t from, std::size_t end) const {
        while (end > from && cardinal::is_zh_numeral_char(t_.chars[end - 1])) --end;
        return end;
    }

    std::size_t runAfter(std::size_t begin) const {
        while (begin < t_.size() && cardinal::is_zh_numeral_char(t_.chars[begin])) ++begin;
        return begin;
    }

    std::optional<std::int64_t> read(std::size_t from, std::size_t to) const {
        if (from == to) return std::nullopt;
        return cardinal::zh_to_number(std::u32string_view(t_.chars).substr(from, to - from));
    }

    // H点M分, then S秒 when it follows.
    Match withSeconds(std::size_t start, std::int64_t hour, std::int64_t minute, std::size_t afterMinute) const {
        const std::string hoursMinutes = twoDigits(hour) + ":" + twoDigits(minute);
        const std::size_t runEnd = runAfter(afterMinute);
        if (runEnd > afterMinute && runEnd < t_.size() && t_.chars[runEnd] == U'秒') {
            if (const std::optional<std::int64_t> second = read(afterMinute, runEnd)) {
                return Match{start, runEnd + 1, hoursMinutes + ":" + twoDigits(*second)};
            }
        }
        return Match{start, afterMinute, hoursMinutes};
    }

    const CharText& t_;
};

}  // namespace

std::string process(std::string_view text) {
    // Every form has its point or a 分钟 or 秒钟: most texts hold none, and are not decoded at all.
    if (text.find("点") == std::string_view::npos && text.find("點") == std::string_view::npos &&
        text.find("分钟") == std::string_view::npos && text.find("秒钟") == std::string_view::npos)
        return std::string(text);
    const CharText t(text);
    const Scanner scanner(t);
    std::string out;
    std::size_t done = 0;
    std::size_t i = 0;
    while (i < t.size()) {
        if (const std::optional<Match> match = scanner.at(done, i)) {
            out += t.slice(done, match->start);
            out += match->written;
            done = i = match->end;
            continue;
        }
        ++i;
    }
    out += t.slice(done, t.size());
    return out;
}

}  // namespace verbalith::itn::zh::time
