#pragma once

// One row of the set-up form: a check mark (green when done, a grey circle
// otherwise) in an 18-point column, the title over its detail, and a trailing
// action that the row's owner swaps as its state changes.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace quorvane::ui {

class StepRow : public QWidget {
    Q_OBJECT

public:
    StepRow(const QString& title, const QString& detail, QWidget* parent = nullptr);

    void setDone(bool done);
    bool isDone() const { return done_; }
    void setDetail(const QString& detail);
    // Takes the widget (none: no action); the previous one is deleted.
    void setAction(QWidget* action);
    QWidget* action() const { return action_; }

private:
    QLabel* mark_;
    QLabel* detail_;
    QHBoxLayout* row_;
    QWidget* action_ = nullptr;
    bool done_ = false;
};

}  // namespace quorvane::ui
