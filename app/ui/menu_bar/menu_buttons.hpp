#pragma once

// The tray panel's own buttons, drawn like menu items since the panel is a
// small window and not a menu: MenuRowButton (full-width row, highlight
// under the pointer, icon in an 18-point column so every title starts at one
// offset) and PrimaryMenuButton (the capsule-shaped start/stop button in a
// colour of the caller's). Both highlight only when the pointer enters while
// they are enabled.

#include <string>

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QVariantAnimation;

namespace quorvane::ui {

// What both buttons share: the hover rule, the 0.12 s ease-out hover fade, and
// a double click that acts as one click (its second press does nothing).
class PanelButton : public QAbstractButton {
    Q_OBJECT

public:
    PanelButton(std::string symbol, const QString& title, const QString& hint, QWidget* parent);

    bool isHovering() const { return hovering_; }
    const std::string& symbol() const { return symbol_; }
    const QString& hint() const { return hint_; }
    // 0 to 1: how far the hover highlight has faded in.
    double hoverProgress() const { return hoverProgress_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    std::string symbol_;
    QString hint_;

private:
    void setHovering(bool hovering);

    bool hovering_ = false;
    double hoverProgress_ = 0;
    QVariantAnimation* fade_;
};

class MenuRowButton : public PanelButton {
    Q_OBJECT

public:
    static constexpr int iconColumn = 18;

    MenuRowButton(std::string symbol, const QString& title, const QString& hint = {}, QWidget* parent = nullptr);

    // The highlight's opacity as drawn now: 0, 1 while hovering, 0.8 pressed.
    double highlightOpacity() const;
    // Where the title begins, from the row's left edge.
    int titleOffset() const;
    // The title and the hint as drawn at the row's width now: the title is elided only when it
    // alone is too wide, the hint gives way first.
    QString shownTitle() const;
    QString shownHint() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class PrimaryMenuButton : public PanelButton {
    Q_OBJECT

public:
    PrimaryMenuButton(std::string symbol, const QString& title, const QString& hint, const QColor& colour,
                      QWidget* parent = nullptr);

    // The capsule's fill as drawn now: darker pressed, lighter hovering.
    QColor fill() const;
    const QColor& colour() const { return colour_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QColor colour_;
};

}  // namespace quorvane::ui
