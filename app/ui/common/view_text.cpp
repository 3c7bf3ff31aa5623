#include "app/ui/common/view_text.hpp"

#include <cmath>
#include <memory>

#include <QStringList>

#include <unicode/dtptngen.h>
#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/base/number_description.hpp"
#include "platform/unicode/icu_text.hpp"

namespace quorvane::ui {
namespace {

icu::Locale localeOr(const std::string& name) { return name.empty() ? icu::Locale::getDefault() : icu::Locale(name.c_str()); }

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString durationText(double seconds) { return qstr(platform::durationText(seconds)); }

QString dateText(platform::Date date, std::string_view skeleton, const std::string& locale, const std::string& timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = localeOr(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status)) return qstr(platform::formatIso8601(date));
    const icu::UnicodeString pattern = generator->getBestPattern(platform::unicode::toIcuText(skeleton), status);
    icu::SimpleDateFormat format(pattern, where, status);
    if (U_FAILURE(status)) return qstr(platform::formatIso8601(date));
    if (!timeZone.empty()) format.adoptTimeZone(icu::TimeZone::createTimeZone(platform::unicode::toIcuText(timeZone)));
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(static_cast<UDate>(millis), text);
    return toQString(text);
}

std::optional<long long> wholePercent(double fraction) {
    if (!std::isfinite(fraction)) return std::nullopt;
    // 0.29 × 100 is 28.999…: a product within rounding noise of a whole number is that number.
    double percent = fraction * 100;
    if (std::fabs(percent - std::round(percent)) < 1e-9) percent = std::round(percent);
    return static_cast<long long>(std::trunc(percent));
}

QString listText(const std::vector<QString>& items, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(localeOr(locale), status));
    std::vector<icu::UnicodeString> texts;
    for (const auto& item : items) texts.emplace_back(reinterpret_cast<const UChar*>(item.utf16()), item.size());
    if (U_FAILURE(status)) {
        QStringList plain(items.begin(), items.end());
        return plain.join(QStringLiteral(", "));
    }
    icu::UnicodeString joined;
    formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
    return toQString(joined);
}

QString buttonText(const QString& text) {
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace quorvane::ui
