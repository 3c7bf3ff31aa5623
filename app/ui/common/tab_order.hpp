#pragma once

class QWidget;

namespace quorvane::ui {

// Makes Tab visit the widgets of `root` in the order they are seen, top to
// bottom and left to right in each row, whatever order they were made in (a
// button that a step row gets later still comes where the row is). Call it
// after the layout has placed them.
void orderTabsAsShown(QWidget& root);

}  // namespace quorvane::ui
