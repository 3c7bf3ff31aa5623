#pragma once

// What a view shows where its content would be but there is none: a large
// symbol, a title and an optional description, centred.
//
//     auto* empty = new ContentUnavailableView("tray", "No Recordings", "Recordings you make appear here.");

#include <string_view>

#include <QString>
#include <QWidget>

class QLabel;

namespace quorvane::ui {

class ContentUnavailableView : public QWidget {
    Q_OBJECT

public:
    ContentUnavailableView(std::string_view symbol, const QString& title, const QString& description = {},
                           QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    QString title() const;
    QString description() const;

private:
    QLabel* image_;
    QLabel* title_;
    QLabel* description_;
};

}  // namespace quorvane::ui
