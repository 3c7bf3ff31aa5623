#pragma once

// Context menus driven as the window system delivers them: a right click on
// the widget's window, so the widget gets its context-menu event, then a click
// on an item of the menu that opened.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace quorvane::ui::testing_support {

// The menu the right click opened; null when none did.
inline QMenu* openContextMenu(QWidget& widget, QPoint at) {
    QWidget* window = widget.window();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, widget.mapTo(window, at));
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

inline QStringList titles(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << action->text();
    return texts;
}

inline void choose(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) {
            QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

}  // namespace quorvane::ui::testing_support
