#include "app/ui/common/view_style.hpp"

#include <QApplication>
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

}  // namespace quorvane::ui
