#include "app/ui/people/call_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

CallRow::CallRow(const QString& title, platform::Date date, const QString& trailing, std::function<void()> action,
                 QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    setToolTip(QString::fromLatin1(toolTipText));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* dateLabel = new QLabel(dateText(date, "yMMMd"), this);
    dateLabel->setFixedWidth(96);
    setTextColour(*dateLabel, SystemColour::secondary);
    auto* titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setMinimumWidth(40);
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* trailingLabel = new QLabel(trailing, this);
    setTextColour(*trailingLabel, SystemColour::secondary);
    trailingLabel->setFont(monospacedDigits(trailingLabel->font()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    row->addWidget(dateLabel);
    row->addWidget(titleLabel, 1);
    row->addWidget(trailingLabel);
}

void CallRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quorvane::ui
