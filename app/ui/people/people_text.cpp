#include "app/ui/people/people_text.hpp"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

QString callsText(long long calls) {
    return calls == 1 ? QStringLiteral("1 call") : QString::number(calls) + QStringLiteral(" calls");
}

QString likenessText(double similarity) {
    // A stored likeness is a cosine, -1...1; a row beyond that (a damaged library) does not
    // round to a whole number at all.
    return QString::number(std::llround(std::clamp(similarity, -1.0, 1.0) * 100)) + QStringLiteral(" % alike");
}

QString tagsText(const std::vector<std::string>& tags) {
    QStringList texts;
    for (const auto& tag : tags) texts.append(qstr(tag));
    return texts.join(QStringLiteral(" \u00B7 "));
}

QString companionToolTip(long long calls) {
    return calls == 1 ? QStringLiteral("In 1 call together")
                      : QStringLiteral("In ") + QString::number(calls) + QStringLiteral(" calls together");
}

std::optional<double> averageShare(const std::vector<library::LibraryDatabase::Appearance>& appearances) {
    double sum = 0;
    int counted = 0;
    for (const auto& call : appearances) {
        if (!call.durationSec || !(*call.durationSec > 0)) continue;
        // A stored length of talk below 0 (a damaged library) is no talk.
        sum += std::clamp(call.speechSec / *call.durationSec, 0.0, 1.0);
        ++counted;
    }
    if (counted == 0) return std::nullopt;
    return sum / counted;
}

QString shareText(std::optional<double> share) {
    if (!share || !std::isfinite(*share)) return QStringLiteral("\u2014");
    return QString::number(std::llround(*share * 100)) + QStringLiteral("%");
}

}  // namespace quorvane::ui
