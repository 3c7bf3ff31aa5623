#pragma once

#include <QPushButton>

namespace quorvane::ui {

// A link inside a line of text that Tab reaches: drawn as a link, opened by a
// click, Space, or Return. Return goes to the link itself even where the window
// gives Return to its default button.
class LinkButton : public QPushButton {
public:
    LinkButton(const QString& text, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quorvane::ui
