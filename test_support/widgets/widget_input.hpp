#pragma once

// Driving widgets as a user would, through QTest: find a control by the text
// it shows, click it, type into it, answer a dialog that a click opens (modal
// or not), drop data on a widget, and keep a picture of a window.
//
//     clickButton(window, "Show Report in File Manager");
//     DialogAnswerer answer([](QWidget& dialog) { return clickButton(dialog, "Choose"); });
//     saveGrab(window, "feedback-after-crash");   // screenshots/feedback-after-crash.png

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMimeData;

// GoogleTest prints a QString (and so a QStringList) as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace test_support::widgets {

// A text as the user reads it: "&&" becomes "&", a lone "&" (mnemonic) goes.
QString shownText(const QString& text);

// The first visible button (push, tool, check, radio) under `root` showing
// `text`; null when there is none.
QAbstractButton* findButton(const QWidget& root, const QString& text);
// The first visible label under `root` showing exactly `text`; null when none.
QLabel* findLabel(const QWidget& root, const QString& text);
// The texts of the visible labels and buttons under `root`, in creation order.
QStringList visibleTexts(const QWidget& root);

// Titles and names that look like markup (a bold tag, an image of a local file,
// an entity), for the tests that user data is shown as it is.
QStringList markupLikeTexts();
// What a label shows its reader: its text as it is, or, when Qt reads the text
// as markup, the text that the markup renders to.
QString renderedText(const QLabel& label);
// The same for the tooltip of `widget`.
QString renderedToolTip(const QWidget& widget);
// A message box's text and informative text as they are rendered.
QString renderedBoxText(const QWidget& box);
QString renderedInformativeText(const QWidget& box);

// A left click in the middle of `widget` (or at `at`). The widget's window
// is shown and activated first when it is not.
void click(QWidget& widget, QPoint at = {});
// What the window system sends for the second click of a double click, once the
// first went in as a click: a double-click press and a release, in the middle of
// `widget`. Between the two clicks the event loop may run (the first click's work).
void secondClickOfDoubleClick(QWidget& widget);
// Finds the button and clicks it; false (with a test failure) when it is
// missing, and false when it is disabled (the click still goes in, as a user's would).
bool clickButton(const QWidget& root, const QString& text);
// Types `text` into the widget, which gets the focus first.
void type(QWidget& widget, const QString& text);
// A key press and release (Qt::Key_Return, Qt::Key_Escape, ...).
void press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The same as the keyboard delivers it: `window` becomes the active window and
// the key goes to whatever control has its focus (a dialog's default button, say).
void pressInWindow(QWidget& window, int key);

// The visible top-level window with this title; null when none is shown.
QWidget* topLevel(const QString& title);

// Answers dialogs as they appear: while it lives, every new visible top-level
// widget that is a QDialog (modal or not) is handed to `answer` once, from the
// event loop, also inside a modal dialog's own loop. `answer` returns whether
// it handled the dialog; answered() counts those.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<bool(QWidget& dialog)> answer);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    int answered() const { return answered_; }

private:
    void look();

    std::function<bool(QWidget&)> answer_;
    QTimer timer_;
    QList<QPointer<QWidget>> seen_;
    int answered_ = 0;
};

// Drag and drop as the window system delivers it: enter and move at `at`,
// then the drop when the widget accepted the move, else leave. Returns the
// action the widget accepted for the drop; Qt::IgnoreAction when refused.
Qt::DropAction drop(QWidget& target, const QMimeData& data, QPoint at = {},
                    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction);
// Enter and move only (a drag hovering): whether the widget accepts it there.
bool dragOver(QWidget& target, const QMimeData& data, QPoint at = {},
              Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction);
// The drag leaves the widget.
void dragLeave(QWidget& target);

// Saves widget.grab() as screenshots/<name>.png under the working folder (a
// test's build folder) and returns the path.
std::filesystem::path saveGrab(QWidget& widget, const std::string& name);

}  // namespace test_support::widgets
