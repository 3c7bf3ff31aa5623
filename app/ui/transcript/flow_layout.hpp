#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace quorvane::ui {

// Places its items left to right at their size hints and wraps to a new line
// when the next item would pass the width, like words in a paragraph. An item
// wider than the width gets a line of its own and sticks out; nothing is
// shrunk. Items align to the top of their line. Nothing is cached: every
// query measures the items again. Main thread only.
//
//     auto* flow = new FlowLayout(10, 6, bar);
//     flow->addWidget(chip);
class FlowLayout : public QLayout {
public:
    // `spacing`: the gap after each item on a line; `lineSpacing`: between lines.
    FlowLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    double horizontalSpacing() const { return spacing_; }
    double lineSpacing() const { return lineSpacing_; }

    // One frame per item size, in item order, from the layout's top-left corner.
    std::vector<QRectF> frames(const std::vector<QSizeF>& items, double width) const;
    // The size the items need for a width; an absent (or infinite) width puts
    // them all on one line. The reported width never exceeds a given width.
    QSizeF sizeThatFits(std::optional<double> width, const std::vector<QSizeF>& items) const;

    // QLayout: hidden widgets take no place; spacer items keep theirs.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // Room for the widest and the tallest item, so no item is ever clipped.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;
    std::vector<QLayoutItem*> visibleItems() const;

    double spacing_;
    double lineSpacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace quorvane::ui
