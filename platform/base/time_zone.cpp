#include "platform/base/time_zone.hpp"

#include "platform/unicode/icu_text.hpp"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace platform {

struct TimeZone::Rules {
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {
std::string idOf(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    return unicode::fromIcuText(id);
}
}  // namespace

TimeZone::TimeZone(std::shared_ptr<const Rules> rules, std::string identifier)
    : rules_(std::move(rules)), identifier_(std::move(identifier)) {}

TimeZone TimeZone::current() {
    // ICU caches its default zone at first use; detect it afresh so a changed
    // $TZ (tests, or the user moving) is honoured.
    auto rules = std::make_shared<Rules>();
    rules->zone.reset(icu::TimeZone::detectHostTimeZone());
    if (!rules->zone || *rules->zone == icu::TimeZone::getUnknown()) rules->zone.reset(icu::TimeZone::getGMT()->clone());
    std::string id = idOf(*rules->zone);
    return TimeZone(std::move(rules), std::move(id));
}

TimeZone TimeZone::utc() { return *named("UTC"); }

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    auto rules = std::make_shared<Rules>();
    rules->zone.reset(icu::TimeZone::createTimeZone(unicode::toIcuText(identifier)));
    if (!rules->zone || *rules->zone == icu::TimeZone::getUnknown()) return std::nullopt;
    return TimeZone(std::move(rules), std::string(identifier));
}

std::chrono::seconds TimeZone::offsetFromUtc(Date date) const {
    const double millis = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    rules_->zone->getOffset(millis, false, raw, dst, status);
    if (U_FAILURE(status)) return std::chrono::seconds{0};
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds{raw + dst});
}

CivilTime TimeZone::civilTime(Date date) const {
    using namespace std::chrono;
    const auto local = floor<seconds>(date) + offsetFromUtc(date);
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss time{local - day};
    return CivilTime{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     static_cast<unsigned>(time.hours().count()), static_cast<unsigned>(time.minutes().count()),
                     static_cast<unsigned>(time.seconds().count())};
}

}  // namespace platform
