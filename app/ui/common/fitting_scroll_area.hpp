#pragma once

#include <QScrollArea>

namespace quorvane::ui {

// A frameless scroll area around one content widget that asks for the content's
// own size (a plain QScrollArea caps its wish at a few dozen lines) and needs
// almost nothing: a window made of it can be made as small as its screen, and
// what no longer fits scrolls.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}  // namespace quorvane::ui
