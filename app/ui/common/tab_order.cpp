#include "app/ui/common/tab_order.hpp"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorvane::ui {

void orderTabsAsShown(QWidget& root) {
    struct Placed {
        QWidget* widget;
        QRect area;  // in the root's coordinates
    };
    std::vector<Placed> placed;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&root)) continue;
        // A focus proxy's owner is reached through the proxy.
        if (widget->focusProxy() != nullptr) continue;
        placed.push_back({widget, QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size())});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.area.top() < b.area.top(); });
    // A row: the widgets whose vertical centre lies within its first widget's height.
    for (auto row = placed.begin(); row != placed.end();) {
        const QRect first = row->area;
        auto end = std::find_if(row, placed.end(), [&](const Placed& p) {
            return p.area.center().y() < first.top() || p.area.center().y() > first.bottom();
        });
        std::stable_sort(row, end, [](const Placed& a, const Placed& b) { return a.area.left() < b.area.left(); });
        row = end;
    }
    for (std::size_t i = 1; i < placed.size(); ++i) QWidget::setTabOrder(placed[i - 1].widget, placed[i].widget);
}

}  // namespace quorvane::ui
