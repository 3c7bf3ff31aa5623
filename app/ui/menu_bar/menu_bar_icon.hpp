#pragma once

// The tray icon: at a glance whether the recorder is idle, busy, recording or
// in error, whether the microphones are muted and whether an update waits;
// its description says the same in words. One pure operation builds a new
// image from five inputs each time.
//
//     const auto image = MenuBarIcon::image(state.phase(), processing, muted, style, updateAvailable);
//     tray.setIcon(image.icon);                     // drawn sharp at any size and scale
//
// Trays have no template images (drawn by the bar in its own colour): a
// template image is drawn in one foreground colour instead, the palette's
// window text unless told otherwise.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

#include "app/app/app_state.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::ui {

class MenuBarIcon {
public:
    enum class RecordingStyle { red, monochrome, outline };
    static constexpr std::array<RecordingStyle, 3> allRecordingStyles = {RecordingStyle::red, RecordingStyle::monochrome,
                                                                          RecordingStyle::outline};

    static std::string_view rawValue(RecordingStyle style);
    // Exact raw value; none for any other text.
    static std::optional<RecordingStyle> recordingStyle(std::string_view rawValue);
    // The stored style; absent or unknown reads as red.
    static RecordingStyle storedRecordingStyle(const platform::Preferences& preferences);

    // Sizes in points; rectangles with the origin at the top left.
    static constexpr double symbolPointSize = 14;
    static constexpr double badgePointSize = 8;
    static constexpr double badgeWidening = 4;
    static constexpr double gap = 1.5;
    static constexpr double dotSize = 5;

    struct Image {
        std::string symbol;
        QColor colour;  // invalid: none, a template image
        bool isTemplate = true;
        QString description;
        QSizeF canvas;
        std::optional<QRectF> badge;
        std::optional<QRectF> dot;
        // Draws itself at the size and scale asked for.
        QIcon icon;

        // The image at `scale` device pixels a point; a template one in `foreground`.
        QImage render(qreal scale, const QColor& foreground = {}) const;
    };

    static Image image(const app::AppState::Phase& phase, bool processing, bool micMuted, RecordingStyle recordingStyle,
                       bool updateAvailable);
};

}  // namespace quorvane::ui
