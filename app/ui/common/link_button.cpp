#include "app/ui/common/link_button.hpp"

#include <QKeyEvent>

namespace quorvane::ui {

namespace {

bool isReturn(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && key.modifiers() == Qt::NoModifier;
}

}  // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::Link));
    setPalette(colours);
    // As wide as its words, with no frame around them; the focus shows as a selection does.
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; }"
                                 "QPushButton:focus { background: palette(highlight); color: palette(highlighted-text); }"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool LinkButton::event(QEvent* event) {
    // Claimed before the window's own Return shortcut sees it.
    if (event->type() == QEvent::ShortcutOverride && isReturn(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void LinkButton::keyPressEvent(QKeyEvent* event) {
    if (isReturn(*event) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace quorvane::ui
