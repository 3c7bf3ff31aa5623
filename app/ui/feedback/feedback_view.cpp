#include "app/ui/feedback/feedback_view.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/form_widgets.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {
namespace {

using Model = diagnostics::FeedbackModel;

QVBoxLayout* group(QVBoxLayout& into) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(Model::groupSpacing);
    into.addLayout(layout);
    return layout;
}

}  // namespace

std::string FeedbackView::configuredSupportAddress() {
    const std::string configured = QUORVANE_SUPPORT_ADDRESS;
    return configured.empty() ? std::string(Model::defaultSupportAddress) : configured;
}

FeedbackView::FeedbackView(diagnostics::ProblemReporter& reporter, std::string supportAddress, QWidget* parent)
    : QWidget(parent), reporter_(reporter), model_(reporter, std::move(supportAddress)) {
    setFixedWidth(Model::width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Model::padding, Model::padding, Model::padding, Model::padding);
    layout->setSpacing(Model::spacing);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    notice_ = new QWidget(this);
    auto* noticeLayout = new QHBoxLayout(notice_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    auto* noticeSymbol = new QLabel(notice_);
    noticeSymbol->setPixmap(QPixmap::fromImage(
        symbolImage("exclamationmark.triangle.fill", 13, systemColour(SystemColour::yellow), devicePixelRatioF())));
    auto* noticeText = plainLabel(qstr(Model::crashNotice), notice_);
    noticeText->setFont(textFont(TextStyle::headline));
    noticeLayout->addWidget(noticeSymbol);
    noticeLayout->addWidget(noticeText, 1);
    layout->addWidget(notice_);

    auto* contact = group(*layout);
    contact->addWidget(plainLabel(qstr(Model::contactText), this));
    auto* address = plainLabel(qstr(model_.supportAddress()), this);
    address->setFont(textFont(TextStyle::body, QFont::DemiBold));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contact->addWidget(address);

    auto* report = group(*layout);
    heading_ = plainLabel({}, this);
    report->addWidget(heading_);
    contents_ = new QWidget(this);
    grid_ = new QGridLayout(contents_);
    grid_->setContentsMargins(Model::gridIndent, 0, 0, 0);
    grid_->setHorizontalSpacing(Model::gridColumnSpacing);
    grid_->setVerticalSpacing(Model::gridRowSpacing);
    setTextColour(*contents_, SystemColour::secondary);
    report->addWidget(contents_);
    auto* note = plainLabel(qstr(Model::privacyNote()), this);
    note->setFont(textFont(TextStyle::callout));
    note->setWordWrap(true);
    setTextColour(*note, SystemColour::secondary);
    report->addWidget(note);

    failure_ = plainLabel({}, this);
    failure_->setFont(textFont(TextStyle::callout));
    failure_->setWordWrap(true);
    setTextColour(*failure_, SystemColour::red);
    layout->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    auto* show = new QPushButton(qstr(Model::showReportButton), this);
    done_ = new QPushButton(qstr(Model::doneButton), this);
    done_->setDefault(true);
    buttons->addWidget(show);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    layout->addLayout(buttons);

    connect(show, &QPushButton::clicked, this, [this] { model_.showReport(); });
    connect(done_, &QPushButton::clicked, this, [this] { window()->close(); });
    pressOnReturn(*this, *done_);

    // A view that goes after a newer one took over (a window opened again) leaves it be.
    reporter_.setOnChange([self = QPointer<FeedbackView>(this)] {
        if (self) self->refresh();
    });
    refresh();
}

FeedbackView::~FeedbackView() = default;

void FeedbackView::showEvent(QShowEvent* event) {
    // The window goes away by Done, its close button or otherwise: watch the window itself.
    if (watchedWindow_ != window()) {
        if (watchedWindow_ != nullptr) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    refresh();  // sizes are read again each time
    QWidget::showEvent(event);
}

bool FeedbackView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Hide) model_.windowClosed();
    return QWidget::eventFilter(watched, event);
}

void FeedbackView::refresh() {
    notice_->setVisible(model_.showsCrashNotice());
    heading_->setText(qstr(model_.heading()));
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int row = 0;
    for (const auto& entry : model_.rows()) {
        auto* name = plainLabel(qstr(entry.name), contents_);
        if (entry.size) {
            grid_->addWidget(name, row, 0);
            auto* size = plainLabel(qstr(*entry.size), contents_);
            size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->addWidget(size, row, 1);
        } else {
            name->setWordWrap(true);
            grid_->addWidget(name, row, 0, 1, 2);
        }
        ++row;
    }
    const auto& failure = model_.failure();
    failure_->setText(failure ? qstr(*failure) : QString());
    failure_->setVisible(failure.has_value());
}

}  // namespace quorvane::ui
