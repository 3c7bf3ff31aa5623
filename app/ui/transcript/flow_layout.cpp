#include "app/ui/transcript/flow_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::ui {

FlowLayout::FlowLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

std::vector<QRectF> FlowLayout::frames(const std::vector<QSizeF>& items, double width) const {
    std::vector<QRectF> frames;
    frames.reserve(items.size());
    double x = 0, y = 0, lineHeight = 0;
    for (const QSizeF& size : items) {
        // The first item of a line always stays on it, however wide.
        if (x > 0 && x + size.width() > width) {
            y += lineHeight + lineSpacing_;
            x = 0;
            lineHeight = 0;
        }
        frames.emplace_back(QPointF(x, y), size);
        x += size.width() + spacing_;
        lineHeight = std::max(lineHeight, size.height());
    }
    return frames;
}

QSizeF FlowLayout::sizeThatFits(std::optional<double> width, const std::vector<QSizeF>& items) const {
    const double available = width.value_or(std::numeric_limits<double>::infinity());
    double right = 0, bottom = 0;
    for (const QRectF& frame : frames(items, available)) {
        right = std::max(right, frame.right());
        bottom = std::max(bottom, frame.bottom());
    }
    return {width ? std::min(right, *width) : right, bottom};
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QLayoutItem*> FlowLayout::visibleItems() const {
    std::vector<QLayoutItem*> visible;
    for (QLayoutItem* item : items_)
        if (!item->widget() || !item->isEmpty()) visible.push_back(item);
    return visible;
}

std::vector<QSizeF> FlowLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : visibleItems()) sizes.emplace_back(item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const double inner = std::max(0, width - margins.left() - margins.right());
    return static_cast<int>(std::ceil(sizeThatFits(inner, itemSizes()).height())) + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    return sizeThatFits(std::nullopt, itemSizes()).toSize().grownBy(margins);
}

QSize FlowLayout::minimumSize() const {
    QSize largest(0, 0);
    for (QLayoutItem* item : visibleItems()) largest = largest.expandedTo(item->sizeHint());
    return largest.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const std::vector<QLayoutItem*> items = visibleItems();
    const std::vector<QRectF> placed = frames(itemSizes(), inner.width());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setGeometry(placed[i].translated(inner.topLeft()).toRect());
}

}  // namespace quorvane::ui
