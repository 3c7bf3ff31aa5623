#pragma once

// The texts the views build from values: durations, dates by ICU skeleton,
// whole percentages, lists, and button titles. Dates use ICU's default locale
// and time zone unless told otherwise.
//
//     durationText(3725)                        // "1:02:05"
//     dateText(date, "yMMMd")                   // "Mar 3, 2026"
//     listText({"A", "B", "C"})                 // "A, B, and C"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "platform/base/date.hpp"

namespace quorvane::ui {

// "0:05", "60:00" (3599.6), "1:00:00": whole seconds, the hours from an hour on.
QString durationText(double seconds);

// The date in the locale's pattern for an ICU skeleton ("yMMMd", "jm",
// "yMMMdjm", "EEEE"); `locale` and `timeZone` (an Olson id) default to ICU's.
QString dateText(platform::Date date, std::string_view skeleton, const std::string& locale = {},
                 const std::string& timeZone = {});

// A fraction as whole percent, truncated toward zero (0.999 → 99); none when
// it is not finite.
std::optional<long long> wholePercent(double fraction);

// The items joined as the locale joins a list: "A", "A and B", "A, B, and C".
QString listText(const std::vector<QString>& items, const std::string& locale = {});

// A data text as the title of a button or action: every "&" doubled, so none
// is taken for a mnemonic.
QString buttonText(const QString& text);

// UTF-8 to QString.
inline QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorvane::ui
