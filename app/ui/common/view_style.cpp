#include "app/ui/common/view_style.hpp"

#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace quorvane::ui {
namespace {

struct Style {
    double points;
    QFont::Weight weight;
};

Style styleOf(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle: return {26, QFont::Normal};
    case TextStyle::title: return {22, QFont::Normal};
    case TextStyle::title2: return {17, QFont::Normal};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::headline: return {13, QFont::DemiBold};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::subheadline: return {11, QFont::Normal};
    case TextStyle::footnote: return {10, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

}  // namespace

QFont textFont(TextStyle style) { return textFont(style, styleOf(style).weight); }

QFont textFont(TextStyle style, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(styleOf(style).points));
    font.setWeight(weight);
    return font;
}

bool hasMonospacedDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(digit)) - zero) > 0.01) return false;
    }
    return true;
}

QFont monospacedDigits(const QFont& font) {
    if (hasMonospacedDigits(font)) return font;
    // Families Debian's desktops ship whose figures are tabular by default.
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Nimbus Sans"}) {
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family))) continue;
        QFont candidate = font;
        candidate.setFamilies({QString::fromLatin1(family)});
        if (hasMonospacedDigits(candidate)) return candidate;
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pixelSize() > 0) {
        fixed.setPixelSize(font.pixelSize());
    } else {
        fixed.setPointSizeF(font.pointSizeF());
    }
    fixed.setWeight(font.weight());
    return fixed;
}

QColor systemColour(SystemColour colour) {
    const QPalette palette = QApplication::palette();
    switch (colour) {
    case SystemColour::red: return QColor(255, 59, 48);
    case SystemColour::yellow: return QColor(255, 204, 0);
    case SystemColour::green: return QColor(52, 199, 89);
    case SystemColour::orange: return QColor(255, 149, 0);
    case SystemColour::blue: return QColor(0, 122, 255);
    case SystemColour::secondary: {
        QColor text = palette.color(QPalette::WindowText);
        text.setAlphaF(0.55);
        return text;
    }
    case SystemColour::tertiary: {
        QColor text = palette.color(QPalette::WindowText);
        text.setAlphaF(0.3);
        return text;
    }
    case SystemColour::highlight: return palette.color(QPalette::Highlight);
    }
    return palette.color(QPalette::WindowText);
}

void setTextColour(QWidget& widget, SystemColour colour) { setTextColour(widget, systemColour(colour)); }

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

void fillRoundedRect(QPainter& painter, const QRectF& area, qreal radius, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(area, radius, radius);
}

}  // namespace quorvane::ui
