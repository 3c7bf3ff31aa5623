#pragma once

// The named text styles and colours of the views, in one table, so every
// window reads alike. Sizes are in points, which are device-independent pixels.
//
//     title->setFont(textFont(TextStyle::headline));
//     setTextColour(*note, SystemColour::secondary);

#include <QColor>
#include <QFont>

class QPainter;
class QRectF;
class QWidget;

namespace quorvane::ui {

enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption };

enum class SystemColour {
    red,        // recording
    yellow,     // warnings
    green,      // done, granted
    orange,
    blue,
    secondary,  // supporting text
    tertiary,
    highlight,  // the selected-content background: highlights and the idle button
};

// The application font at the style's size and weight.
QFont textFont(TextStyle style);
// A semibold (or other weight) form of a style, as "body, semibold".
QFont textFont(TextStyle style, QFont::Weight weight);

// The font with ten digits of one width, for numbers that count or line up
// in columns (times, lengths, counts): the font itself when its digits are
// already so, else the first installed sans family whose digits are, at the
// same size and weight, else the fixed-pitch system font.
QFont monospacedDigits(const QFont& font);
bool hasMonospacedDigits(const QFont& font);

// The colour, from the application's palette where the palette has it.
QColor systemColour(SystemColour colour);

// Sets the widget's text (foreground) colour.
void setTextColour(QWidget& widget, SystemColour colour);
void setTextColour(QWidget& widget, const QColor& colour);

// Fills a rounded rectangle (plates, bars, hover grounds) with a colour and no
// outline; the painter keeps that pen and brush afterwards.
void fillRoundedRect(QPainter& painter, const QRectF& area, qreal radius, const QColor& colour);

}  // namespace quorvane::ui
