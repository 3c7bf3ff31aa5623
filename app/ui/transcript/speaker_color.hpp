#pragma once

#include <QColor>
#include <QPixmap>

#include <cstdint>

#include "app/storage/transcript.hpp"

namespace quorvane::ui {

// The colour of a speaker wherever the transcript views draw one: the accent
// colour for me, the secondary grey for the others, and one of eight colours
// for a participant, repeating from participant 9 on.
class SpeakerColor {
public:
    static constexpr int paletteSize = 8;

    // (n − 1) mod 8 with a floor modulo, so any number (0, −3) gives a colour.
    static int paletteIndex(std::int64_t number);
    // Orange, green, purple, pink, brown, mint, red, yellow.
    static QColor palette(int index);
    static QColor of(const storage::Transcript::Speaker& speaker);

    // An 8 × 8 point filled circle in the colour, never tinted by its surroundings.
    static QPixmap dot(const QColor& color, qreal devicePixelRatio = 1);
};

}  // namespace quorvane::ui
