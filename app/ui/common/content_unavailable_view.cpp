#include "app/ui/common/content_unavailable_view.hpp"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"

namespace quorvane::ui {

ContentUnavailableView::ContentUnavailableView(std::string_view symbol, const QString& title,
                                               const QString& description, QWidget* parent)
    : QWidget(parent), image_(new QLabel(this)), title_(new QLabel(title, this)), description_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    const QImage image = symbolImage(symbol, 36, systemColour(SystemColour::secondary), devicePixelRatioF());
    image_->setPixmap(QPixmap::fromImage(image));
    image_->setVisible(!image.isNull());
    image_->setAlignment(Qt::AlignCenter);
    title_->setFont(textFont(TextStyle::title2, QFont::Bold));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);
    description_->setFont(textFont(TextStyle::body));
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    description_->setTextFormat(Qt::PlainText);
    setTextColour(*description_, SystemColour::secondary);
    setDescription(description);
    layout->addWidget(image_);
    layout->addWidget(title_);
    layout->addWidget(description_);
    layout->addStretch(1);
}

void ContentUnavailableView::setTitle(const QString& title) { title_->setText(title); }

void ContentUnavailableView::setDescription(const QString& description) {
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
}

QString ContentUnavailableView::title() const { return title_->text(); }
QString ContentUnavailableView::description() const { return description_->text(); }

}  // namespace quorvane::ui
