#pragma once

#include <string>
#include <string_view>

namespace platform {

// Order of names as a file browser shows them: by the locale's collation,
// case ignored (accents not), runs of digits compared by value, so
// "alpha" < "Team 9" < "Team 10". Negative, zero or positive.
// `locale` is an ICU locale id ("en_US", "de"); empty means the process's
// default locale (from LC_ALL / LANG), with the C/POSIX locale taken as the
// language-neutral root order.
int localizedStandardCompare(std::string_view a, std::string_view b, const std::string& locale = {});

// Full Unicode case folding (not locale-specific): "Straße" matches "STRASSE".
std::string foldCase(std::string_view text);
int caseInsensitiveCompare(std::string_view a, std::string_view b);
inline bool caseInsensitiveEquals(std::string_view a, std::string_view b) { return caseInsensitiveCompare(a, b) == 0; }

}  // namespace platform
