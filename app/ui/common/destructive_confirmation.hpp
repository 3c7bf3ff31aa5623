#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

namespace quorvane::ui {

// The question before an action that cannot be undone: `title` (the question,
// naming the object) above `message`, both shown as they are, with one button
// that repeats the action's name and Cancel. Cancel is the default and the
// escape, so neither Return nor Escape does the action; only a click on its
// button runs `confirmed`. It opens without blocking and deletes itself when
// closed.
//
//     showDestructiveConfirmation(this, "Forget “Ann”?", "Their voice …", "Forget", [this] { forget(); });
QMessageBox* showDestructiveConfirmation(QWidget* parent, const QString& title, const QString& message,
                                         const QString& action, std::function<void()> confirmed);

}  // namespace quorvane::ui
