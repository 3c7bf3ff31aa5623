#include "app/ui/menu_bar/menu_bar_icon.hpp"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "app/ui/common/painted_icon_engine.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {
namespace {

using Kind = app::AppState::Phase::Kind;

constexpr std::string_view badgeSymbol = "mic.slash.fill";

class IconEngine : public PaintedIconEngine {
public:
    explicit IconEngine(MenuBarIcon::Image image) : image_(std::move(image)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // Fit the canvas into the rectangle, drawn at the device's own pixels.
        const double fit = std::min(rect.width() / image_.canvas.width(), rect.height() / image_.canvas.height());
        const QImage drawn = image_.render(fit * painter->device()->devicePixelRatioF());
        const QSizeF size = image_.canvas * fit;
        const QRectF target(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                            size.width(), size.height());
        painter->drawImage(target, drawn);
    }
    QIconEngine* clone() const override { return new IconEngine(image_); }

private:
    MenuBarIcon::Image image_;
};

}  // namespace

std::string_view MenuBarIcon::rawValue(RecordingStyle style) {
    switch (style) {
    case RecordingStyle::red: return "red";
    case RecordingStyle::monochrome: return "monochrome";
    case RecordingStyle::outline: return "outline";
    }
    return "red";
}

std::optional<MenuBarIcon::RecordingStyle> MenuBarIcon::recordingStyle(std::string_view raw) {
    for (const auto style : allRecordingStyles) {
        if (rawValue(style) == raw) return style;
    }
    return std::nullopt;
}

MenuBarIcon::RecordingStyle MenuBarIcon::storedRecordingStyle(const platform::Preferences& preferences) {
    const auto stored = preferences.string(app::SettingsView::recordingIndicatorKey);
    return stored ? recordingStyle(*stored).value_or(RecordingStyle::red) : RecordingStyle::red;
}

MenuBarIcon::Image MenuBarIcon::image(const app::AppState::Phase& phase, bool processing, bool micMuted,
                                      RecordingStyle recordingStyle, bool updateAvailable) {
    Image result;
    QString word;
    switch (phase.kind()) {
    case Kind::idle:
        result.symbol = processing ? "hourglass" : "waveform";
        word = processing ? "Processing" : "Idle";
        break;
    case Kind::starting:
    case Kind::stopping:
        result.symbol = "hourglass";
        word = "Processing";
        break;
    case Kind::recording:
        result.symbol = recordingStyle == RecordingStyle::outline ? "record.circle" : "record.circle.fill";
        if (recordingStyle == RecordingStyle::red) result.colour = systemColour(SystemColour::red);
        word = "Recording";
        break;
    case Kind::error:
        result.symbol = "exclamationmark.triangle.fill";
        result.colour = systemColour(SystemColour::yellow);
        word = "Error";
        break;
    }
    result.isTemplate = !result.colour.isValid();
    // A missing symbol leaves an empty image of no size and no description.
    const bool found = hasSymbol(result.symbol);
    const double side = found ? symbolSide(symbolPointSize) : 0;
    result.canvas = QSizeF(side, side);
    QString description = found ? QStringLiteral("Quorvane \u2014 ") + word : QString();
    if (micMuted) {
        const double badgeSide = hasSymbol(badgeSymbol) ? symbolSide(badgePointSize) : 0;
        result.canvas.setWidth(result.canvas.width() + badgeWidening);
        result.badge = QRectF(result.canvas.width() - badgeSide, result.canvas.height() - badgeSide, badgeSide, badgeSide);
        description = QStringLiteral("Quorvane \u2014 ") + word + QStringLiteral(", microphone off");
    }
    if (updateAvailable) {
        description = (description.isEmpty() ? word : description) + QStringLiteral(", update available");
        result.dot = QRectF(result.canvas.width() - dotSize, 0, dotSize, dotSize);
    }
    result.description = description;
    result.icon = QIcon(new IconEngine(result));
    return result;
}

QImage MenuBarIcon::Image::render(qreal scale, const QColor& foreground) const {
    const QColor ink = colour.isValid() ? colour
                       : foreground.isValid() ? foreground
                                              : QApplication::palette().color(QPalette::WindowText);
    QImage canvasImage((canvas * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvasImage.setDevicePixelRatio(scale);
    canvasImage.fill(Qt::transparent);
    QPainter painter(&canvasImage);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage base = symbolImage(symbol, symbolPointSize, ink, scale);
    if (!base.isNull()) painter.drawImage(QPointF(0, 0), base);
    if (badge) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QPainterPath hole;
        hole.addRoundedRect(badge->adjusted(-gap, -gap, gap, gap), 3, 3);
        painter.fillPath(hole, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QImage mark = symbolImage(badgeSymbol, badgePointSize, ink, scale);
        if (!mark.isNull()) painter.drawImage(badge->topLeft(), mark);
    }
    if (dot) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(dot->adjusted(-gap, -gap, gap, gap));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Black in a template image: the foreground, like the rest of it.
        painter.setBrush(colour.isValid() ? colour : ink);
        painter.drawEllipse(*dot);
    }
    return canvasImage;
}

}  // namespace quorvane::ui
