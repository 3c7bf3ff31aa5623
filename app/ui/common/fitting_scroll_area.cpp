#include "app/ui/common/fitting_scroll_area.hpp"

#include <QScrollBar>

namespace quorvane::ui {

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
}

QSize FittingScrollArea::sizeHint() const {
    if (widget() == nullptr) return QScrollArea::sizeHint();
    const QSize wanted = widget()->sizeHint().expandedTo(widget()->minimumSizeHint()).expandedTo(widget()->minimumSize());
    const int frame = 2 * frameWidth();
    return wanted + QSize(frame, frame);
}

// Room for the two scroll bars and a corner of content.
QSize FittingScrollArea::minimumSizeHint() const {
    const int bar = verticalScrollBar()->sizeHint().width();
    return {3 * bar, 3 * bar};
}

}  // namespace quorvane::ui
