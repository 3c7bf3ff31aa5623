#include "app/ui/updates/update_window.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "app/ui/updates/update_texts.hpp"

namespace quorvane::ui {

namespace {
constexpr int progressSteps = 1000;  // the bar's range; byte counts exceed an int
}

// The top-level window; tells its owner when the user closes it.
class UpdateWindow::Window : public QWidget {
public:
    explicit Window(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        onClose_();
    }

private:
    std::function<void()> onClose_;
};

UpdateWindow::UpdateWindow() = default;
UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::showCheckingForUpdates(std::function<void()> cancel) {
    present(updateTexts::checking(), {}, {{updateTexts::cancel(), cancel}}, cancel, true);
}

void UpdateWindow::showUpdateFound(const app::UpdateItem& item, const std::string& currentVersion, bool,
                                   std::function<void(app::UpdateFoundChoice)> reply) {
    using app::UpdateFoundChoice;
    auto choose = [reply](UpdateFoundChoice choice) { return [reply, choice] { reply(choice); }; };
    present(updateTexts::updateAvailable(), updateTexts::updateAvailableDetail(item.displayVersion, currentVersion),
            {{updateTexts::skipThisVersion(), choose(UpdateFoundChoice::skipThisVersion)},
             {updateTexts::remindMeLater(), choose(UpdateFoundChoice::remindLater)},
             {updateTexts::installUpdate(), choose(UpdateFoundChoice::install)}},
            choose(UpdateFoundChoice::remindLater), false);
}

void UpdateWindow::showUpToDate(const std::string& currentVersion, std::function<void()> acknowledged) {
    present(updateTexts::upToDate(), updateTexts::upToDateDetail(currentVersion),
            {{updateTexts::ok(), acknowledged}}, acknowledged, false);
}

void UpdateWindow::showDownloadStarted(const app::UpdateItem& item, std::function<void()> cancel) {
    present(updateTexts::downloading(), updateTexts::downloadingDetail(item.displayVersion),
            {{updateTexts::cancel(), cancel}}, cancel, true);
}

void UpdateWindow::showDownloadProgress(std::uint64_t received, std::uint64_t expectedLength) {
    if (progress_ == nullptr || progress_->isHidden()) return;
    if (expectedLength == 0) {
        progress_->setRange(0, 0);  // length unknown: a busy bar
        return;
    }
    progress_->setRange(0, progressSteps);
    const std::uint64_t done = std::min(received, expectedLength);
    progress_->setValue(static_cast<int>(done * progressSteps / expectedLength));
}

void UpdateWindow::showReadyToInstall(const app::UpdateItem& item,
                                      std::function<void(app::ReadyToInstallChoice)> reply) {
    using app::ReadyToInstallChoice;
    auto choose = [reply](ReadyToInstallChoice choice) { return [reply, choice] { reply(choice); }; };
    present(updateTexts::readyToInstall(), updateTexts::readyToInstallDetail(item.displayVersion),
            {{updateTexts::later(), choose(ReadyToInstallChoice::later)},
             {updateTexts::installAndRelaunch(), choose(ReadyToInstallChoice::installAndRelaunch)}},
            choose(ReadyToInstallChoice::later), false);
}

void UpdateWindow::showError(const app::UpdateError& error, std::function<void()> acknowledged) {
    present(updateTexts::updateError(), QString::fromStdString(error.what()), {{updateTexts::ok(), acknowledged}},
            acknowledged, false);
}

void UpdateWindow::dismiss() {
    ++step_;
    onClose_ = nullptr;
    if (window_) window_->hide();  // hiding is no close: nothing is answered
}

void UpdateWindow::present(const QString& title, const QString& message, std::vector<Choice> choices,
                           std::function<void()> onClose, bool withProgress) {
    if (!window_) {
        window_ = std::make_unique<Window>([this] { closed(); });
        window_->setWindowTitle(updateTexts::windowTitle());
        auto* layout = new QVBoxLayout(window_.get());
        // Versions and errors come from the feed and the network: shown as they are.
        title_ = new QLabel;
        title_->setTextFormat(Qt::PlainText);
        QFont bold = title_->font();
        bold.setBold(true);
        title_->setFont(bold);
        message_ = new QLabel;
        message_->setTextFormat(Qt::PlainText);
        message_->setWordWrap(true);
        progress_ = new QProgressBar;
        progress_->setTextVisible(false);
        buttonRow_ = new QWidget;
        auto* row = new QHBoxLayout(buttonRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        layout->addWidget(title_);
        layout->addWidget(message_);
        layout->addWidget(progress_);
        layout->addWidget(buttonRow_);
        window_->setMinimumWidth(420);
    }
    const std::uint64_t step = ++step_;
    title_->setText(title);
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    progress_->setVisible(withProgress);
    progress_->setRange(0, 0);
    progress_->setValue(0);

    // The old buttons may be the one being clicked right now: delete them later.
    for (QPushButton* old : buttons_) {
        old->hide();
        old->deleteLater();
    }
    buttons_.clear();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* button = new QPushButton(choices[i].text, buttonRow_);
        button->setDefault(i + 1 == choices.size());
        buttonRow_->layout()->addWidget(button);
        QObject::connect(button, &QPushButton::clicked,
                         [this, step, handle = choices[i].answer] { answer(step, handle); });
        buttons_.push_back(button);
    }
    onClose_ = [this, step, handle = std::move(onClose)] { answer(step, handle); };
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void UpdateWindow::answer(std::uint64_t step, const std::function<void()>& handle) {
    if (step != step_) return;
    ++step_;
    onClose_ = nullptr;
    for (QPushButton* button : buttons_) button->setEnabled(false);
    const auto reply = handle;  // the reply may show the next step, which replaces `handle`
    if (reply) reply();
}

void UpdateWindow::closed() {
    if (const auto close = std::exchange(onClose_, nullptr)) close();
}

QWidget* UpdateWindow::window() const { return window_.get(); }

QString UpdateWindow::title() const { return title_ != nullptr ? title_->text() : QString(); }

QString UpdateWindow::message() const { return message_ != nullptr ? message_->text() : QString(); }

QStringList UpdateWindow::buttonTexts() const {
    QStringList texts;
    for (const QPushButton* button : buttons_) texts << button->text();
    return texts;
}

QPushButton* UpdateWindow::button(const QString& text) const {
    for (QPushButton* button : buttons_) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

QProgressBar* UpdateWindow::progressBar() const {
    return progress_ != nullptr && !progress_->isHidden() ? progress_ : nullptr;
}

}  // namespace quorvane::ui
