#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace quorvane::ui {

// The alert of a failed user action, titled after the action, with the
// failure's text shown as it is (never read as markup) and one "OK". It opens
// without blocking and deletes itself when closed.
QMessageBox* showFailureAlert(QWidget* parent, const QString& title, const QString& message);

}  // namespace quorvane::ui
