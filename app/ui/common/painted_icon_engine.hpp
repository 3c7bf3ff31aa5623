// An icon engine whose pixmaps are drawn by its own paint(), so an icon is sharp at every size
// it is asked for; subclasses paint and clone.
#pragma once

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace quorvane::ui {

class PaintedIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
};

}  // namespace quorvane::ui
