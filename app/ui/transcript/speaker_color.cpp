#include "app/ui/transcript/speaker_color.hpp"

#include "app/ui/common/view_style.hpp"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace quorvane::ui {

int SpeakerColor::paletteIndex(std::int64_t number) {
    // Reduced first, so no number overflows on the way.
    return static_cast<int>((number % paletteSize - 1 + paletteSize) % paletteSize);
}

QColor SpeakerColor::palette(int index) {
    static const std::array<QColor, paletteSize> colors = {
        QColor(0xFF, 0x95, 0x00),  // orange
        QColor(0x34, 0xC7, 0x59),  // green
        QColor(0xAF, 0x52, 0xDE),  // purple
        QColor(0xFF, 0x2D, 0x55),  // pink
        QColor(0xA2, 0x84, 0x5E),  // brown
        QColor(0x00, 0xC7, 0xBE),  // mint
        QColor(0xFF, 0x3B, 0x30),  // red
        QColor(0xFF, 0xCC, 0x00),  // yellow
    };
    return colors.at(static_cast<std::size_t>(index));
}

QColor SpeakerColor::of(const storage::Transcript::Speaker& speaker) {
    using Kind = storage::Transcript::Speaker::Kind;
    switch (speaker.kind()) {
    case Kind::me:
        return systemColour(SystemColour::highlight);
    case Kind::others:
        return systemColour(SystemColour::secondary);
    case Kind::participant:
        break;
    }
    return palette(paletteIndex(speaker.number()));
}

QPixmap SpeakerColor::dot(const QColor& color, qreal devicePixelRatio) {
    QPixmap image(QSize(8, 8) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return image;
}

}  // namespace quorvane::ui
