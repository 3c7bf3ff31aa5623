#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace quorvane::ui {

// The content of the mute indicator: a microphone symbol (red and struck
// through when muted), "Microphone Off" or "Microphone On", and a note when
// some microphones can't be muted, on a rounded translucent plate.
class MuteHUDView : public QWidget {
public:
    MuteHUDView(bool muted, bool partial, QWidget* parent = nullptr);

    bool muted() const { return muted_; }
    bool partial() const { return partial_; }
    // "mic.slash.fill" or "mic.fill": the symbol drawn.
    QString symbolName() const;
    QString title() const;
    // Empty when there is no note.
    QString note() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool muted_;
    bool partial_;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace quorvane::ui
