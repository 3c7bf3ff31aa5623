#include "app/ui/common/failure_alert.hpp"

#include "app/ui/common/plain_text.hpp"

namespace quorvane::ui {

QMessageBox* showFailureAlert(QWidget* parent, const QString& title, const QString& message) {
    auto* alert = new QMessageBox(QMessageBox::Warning, title, {}, QMessageBox::Ok, parent);
    setPlainTexts(*alert, title, message);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setModal(false);
    alert->show();
    return alert;
}

}  // namespace quorvane::ui
