#include "app/ui/transcript/failure_alert.hpp"

#include <QLabel>

namespace quorvane::ui {

QMessageBox* showFailureAlert(QWidget* parent, const QString& title, const QString& message) {
    auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(message);
    // QMessageBox has no format setting of its own for this text.
    if (auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setModal(false);
    alert->show();
    return alert;
}

}  // namespace quorvane::ui
