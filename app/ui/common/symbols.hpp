#pragma once

// The symbols the views draw: our own monochrome set, by the names the views
// give as literals ("record.circle", "mic.slash.fill", "gearshape"), tinted
// when drawn. A name the set lacks gives an empty image, never an error.
//
//     label->setPixmap(QPixmap::fromImage(symbolImage("waveform", 14, Qt::red)));
//     button->setIcon(symbolIcon("gearshape"));

#include <string_view>

#include <QColor>
#include <QIcon>
#include <QImage>

namespace quorvane::ui {

// Whether the set has the symbol.
bool hasSymbol(std::string_view name);

// The side of a symbol's square image at a point size: the glyphs leave a
// margin in their box, as text does.
int symbolSide(double pointSize);

// The symbol as a square image of symbolSide(pointSize) device-independent
// pixels at `scale` device pixels each, every painted pixel in `colour`; a
// null image for an unknown name.
QImage symbolImage(std::string_view name, double pointSize, const QColor& colour, qreal scale = 1);

// The symbol for buttons, tabs and menus, drawn at whatever size they ask, in
// the palette's text colour unless `colour` is given; an empty icon for an
// unknown name.
QIcon symbolIcon(std::string_view name, const QColor& colour = {});

}  // namespace quorvane::ui
