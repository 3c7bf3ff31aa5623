#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/app/update_user_driver.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quorvane::ui {

// The update windows: one small "Software Update" window whose contents follow
// the update session step by step. Closing it answers the step on screen with
// cancel, remind me later, later or OK. Each step takes one answer: after a
// click or a close its buttons wait for the next step. Main thread only.
class UpdateWindow final : public app::UpdateUserDriver {
public:
    UpdateWindow();
    ~UpdateWindow() override;
    UpdateWindow(const UpdateWindow&) = delete;
    UpdateWindow& operator=(const UpdateWindow&) = delete;

    void showCheckingForUpdates(std::function<void()> cancel) override;
    void showUpdateFound(const app::UpdateItem& item, const std::string& currentVersion, bool userInitiated,
                         std::function<void(app::UpdateFoundChoice)> reply) override;
    void showUpToDate(const std::string& currentVersion, std::function<void()> acknowledged) override;
    void showDownloadStarted(const app::UpdateItem& item, std::function<void()> cancel) override;
    void showDownloadProgress(std::uint64_t received, std::uint64_t expectedLength) override;
    void showReadyToInstall(const app::UpdateItem& item,
                            std::function<void(app::ReadyToInstallChoice)> reply) override;
    void showError(const app::UpdateError& error, std::function<void()> acknowledged) override;
    void dismiss() override;

    // The window, made on the first step; null before.
    QWidget* window() const;
    QString title() const;
    QString message() const;
    // The buttons of the step on screen, left to right.
    QStringList buttonTexts() const;
    QPushButton* button(const QString& text) const;
    // Null when the step on screen has no progress bar.
    QProgressBar* progressBar() const;

private:
    class Window;
    struct Choice {
        QString text;
        std::function<void()> answer;
    };

    // Shows the step: its texts, buttons (the last one the default) and what closing the window answers.
    void present(const QString& title, const QString& message, std::vector<Choice> choices,
                 std::function<void()> onClose, bool withProgress);
    void answer(std::uint64_t step, const std::function<void()>& handle);
    void closed();

    std::unique_ptr<Window> window_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::function<void()> onClose_;
    std::uint64_t step_ = 0;
};

}  // namespace quorvane::ui
