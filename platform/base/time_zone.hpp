#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.hpp"

namespace platform {

// Wall-clock fields of an instant in some time zone (Gregorian calendar).
struct CivilTime {
    int year = 1970;
    unsigned month = 1;   // 1...12
    unsigned day = 1;     // 1...31
    unsigned hour = 0;    // 0...23
    unsigned minute = 0;
    unsigned second = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// A time zone with its rules (ICU's data; the C++ library here has none).
class TimeZone {
public:
    // The machine's zone ($TZ, else /etc/localtime), read when called.
    static TimeZone current();
    static TimeZone utc();
    // An IANA id such as "Europe/Berlin"; nullopt when ICU does not know it.
    static std::optional<TimeZone> named(std::string_view identifier);

    const std::string& identifier() const { return identifier_; }
    // Offset of local time from UTC at that instant, daylight saving included.
    std::chrono::seconds offsetFromUtc(Date date) const;
    CivilTime civilTime(Date date) const;

private:
    struct Rules;
    TimeZone(std::shared_ptr<const Rules> rules, std::string identifier);
    std::shared_ptr<const Rules> rules_;
    std::string identifier_;
};

}  // namespace platform
