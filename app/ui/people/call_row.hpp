#pragma once

#include <QWidget>

#include <functional>

#include "platform/base/date.hpp"

namespace quorvane::ui {

// One clickable line of a call list: the date, the title, a value at the
// trailing edge; a click anywhere on it runs the action once.
class CallRow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* toolTipText = "Show in Recordings";

    CallRow(const QString& title, platform::Date date, const QString& trailing, std::function<void()> action,
            QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
};

}  // namespace quorvane::ui
