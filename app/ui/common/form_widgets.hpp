#pragma once

// Small pieces the windows' forms share: a grouped section, the small
// indeterminate spinner and the default button that Return presses.

#include <QFrame>
#include <QProgressBar>

class QAbstractButton;
class QVBoxLayout;

namespace quorvane::ui {

// A framed section of a grouped form with its vertical layout.
QFrame* formSection(QWidget* parent = nullptr);
QVBoxLayout* sectionLayout(QFrame& section);

// A busy indicator without progress, at the small control size.
QProgressBar* smallSpinner(QWidget* parent = nullptr);

// Return and Enter press `button` wherever the focus is in `window`'s window,
// while it is enabled: a window's default button, also outside a dialog.
void pressOnReturn(QWidget& window, QAbstractButton& button);

}  // namespace quorvane::ui
