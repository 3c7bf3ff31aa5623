#pragma once

// The content of the "Send Feedback" window: where to write, what a problem
// report holds, the report shown in the file manager on request, and after a
// crash a notice at the top. It follows the problem reporter while it lives
// (it takes the reporter's one change hook) and tells it when the window
// goes away, so a crash notice shows once. Main thread only.
//
//     scenes.registerView("feedback", [&] { return new FeedbackView(state.problems()); });

#include <string>

#include <QWidget>

#include "app/diagnostics/feedback_model.hpp"

class QGridLayout;
class QLabel;
class QPushButton;

namespace quorvane::ui {

class FeedbackView : public QWidget {
    Q_OBJECT

public:
    // The address the build names (QUORVANE_SUPPORT_ADDRESS).
    static std::string configuredSupportAddress();

    explicit FeedbackView(diagnostics::ProblemReporter& reporter, std::string supportAddress = configuredSupportAddress(),
                          QWidget* parent = nullptr);
    ~FeedbackView() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    diagnostics::ProblemReporter& reporter_;
    diagnostics::FeedbackModel model_;
    QWidget* notice_;
    QLabel* heading_;
    QWidget* contents_ = nullptr;
    QGridLayout* grid_;
    QLabel* failure_;
    QPushButton* done_;
    QWidget* watchedWindow_ = nullptr;
};

}  // namespace quorvane::ui
