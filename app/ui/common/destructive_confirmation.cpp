#include "app/ui/common/destructive_confirmation.hpp"

#include <QPushButton>

#include "app/ui/common/plain_text.hpp"

namespace quorvane::ui {

QMessageBox* showDestructiveConfirmation(QWidget* parent, const QString& title, const QString& message,
                                         const QString& action, std::function<void()> confirmed) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, {}, QMessageBox::Cancel, parent);
    setPlainTexts(*box, title, message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* destructive = box->addButton(action, QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [destructive, confirmed = std::move(confirmed)](QAbstractButton* clicked) {
                         if (clicked == destructive) confirmed();
                     });
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

}  // namespace quorvane::ui
