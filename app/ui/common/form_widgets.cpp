#include "app/ui/common/form_widgets.hpp"

#include <QAbstractButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quorvane::ui {

QFrame* formSection(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    return frame;
}

QProgressBar* smallSpinner(QWidget* parent) {
    auto* spinner = new QProgressBar(parent);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 10);
    return spinner;
}

void pressOnReturn(QWidget& window, QAbstractButton& button) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &button, [&button] {
            if (button.isEnabled()) button.click();
        });
    }
}

}  // namespace quorvane::ui

namespace quorvane::ui {

QVBoxLayout* sectionLayout(QFrame& section) { return static_cast<QVBoxLayout*>(section.layout()); }

}  // namespace quorvane::ui
