#include "app/ui/setup/step_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"

namespace quorvane::ui {

StepRow::StepRow(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), mark_(new QLabel(this)), detail_(new QLabel(detail, this)), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    mark_->setFixedWidth(18);
    mark_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row_->addWidget(mark_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textFont(TextStyle::headline));
    texts->addWidget(heading);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(textFont(TextStyle::callout));
    detail_->setWordWrap(true);
    setTextColour(*detail_, SystemColour::secondary);
    texts->addWidget(detail_);
    row_->addLayout(texts, 1);
    row_->addSpacing(12);
    setDone(false);
}

void StepRow::setDone(bool done) {
    done_ = done;
    mark_->setObjectName(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    mark_->setPixmap(QPixmap::fromImage(symbolImage(done ? "checkmark.circle.fill" : "circle", 13,
                                                    systemColour(done ? SystemColour::green : SystemColour::secondary),
                                                    devicePixelRatioF())));
}

void StepRow::setDetail(const QString& detail) { detail_->setText(detail); }

void StepRow::setAction(QWidget* action) {
    if (action_ != nullptr) {
        action_->hide();
        action_->deleteLater();
    }
    action_ = action;
    if (action_ != nullptr) {
        action_->setParent(this);
        row_->addWidget(action_, 0, Qt::AlignVCenter);
        action_->show();
    }
}

}  // namespace quorvane::ui
