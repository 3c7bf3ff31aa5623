#include "test_support/widgets/widget_input.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QTest>
#include <QTextDocument>

namespace test_support::widgets {
namespace {

bool reallyVisible(const QWidget& widget) { return widget.isVisible() && !widget.isHidden(); }

QPoint centreOr(const QWidget& widget, QPoint at) { return at.isNull() ? widget.rect().center() : at; }

void showWindowOf(QWidget& widget) {
    QWidget* window = widget.window();
    if (!window->isVisible()) window->show();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
}

}  // namespace

QString shownText(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += text[i];
    }
    return result;
}

QAbstractButton* findButton(const QWidget& root, const QString& text) {
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (reallyVisible(*button) && shownText(button->text()) == text) return button;
    }
    return nullptr;
}

QLabel* findLabel(const QWidget& root, const QString& text) {
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (reallyVisible(*label) && label->text() == text) return label;
    }
    return nullptr;
}

QStringList markupLikeTexts() {
    return {QStringLiteral("<b>Weekly</b>"), QStringLiteral("<img src=\"file:///etc/passwd\">"),
            QStringLiteral("Q&amp;A")};
}

namespace {

QString rendered(const QString& text, Qt::TextFormat format) {
    const bool markup = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString renderedLabel(const QWidget& box, const char* name) {
    const auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? renderedText(*label) : QString();
}

}  // namespace

QString renderedText(const QLabel& label) { return rendered(label.text(), label.textFormat()); }

QString renderedToolTip(const QWidget& widget) { return rendered(widget.toolTip(), Qt::AutoText); }

QString renderedBoxText(const QWidget& box) { return renderedLabel(box, "qt_msgbox_label"); }

QString renderedInformativeText(const QWidget& box) { return renderedLabel(box, "qt_msgbox_informativelabel"); }

QStringList visibleTexts(const QWidget& root) {
    QStringList texts;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!reallyVisible(*widget)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->text().isEmpty()) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && !button->text().isEmpty()) {
            texts << shownText(button->text());
        }
    }
    return texts;
}

void click(QWidget& widget, QPoint at) {
    showWindowOf(widget);
    // A check box or radio button reacts on its indicator and text only, which start at the left.
    if (at.isNull() && (qobject_cast<QCheckBox*>(&widget) != nullptr || qobject_cast<QRadioButton*>(&widget) != nullptr)) {
        at = QPoint(std::min(8, widget.width() / 2), widget.height() / 2);
    }
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, centreOr(widget, at));
}

void secondClickOfDoubleClick(QWidget& widget) {
    showWindowOf(widget);
    const QPointF at = centreOr(widget, {});
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

bool clickButton(const QWidget& root, const QString& text) {
    QAbstractButton* button = findButton(root, text);
    if (button == nullptr) {
        ADD_FAILURE() << "no button \"" << text.toStdString() << "\" among " << visibleTexts(root).join(" | ").toStdString();
        return false;
    }
    const bool enabled = button->isEnabled();
    click(*button);
    return enabled;
}

void type(QWidget& widget, const QString& text) {
    showWindowOf(widget);
    widget.setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(&widget, text);
}

void press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    showWindowOf(widget);
    QTest::keyClick(&widget, static_cast<Qt::Key>(key), modifiers);
}

void pressInWindow(QWidget& window, int key) {
    showWindowOf(window);
    QTest::keyClick(window.window()->windowHandle(), static_cast<Qt::Key>(key));
}

QWidget* topLevel(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title) return widget;
    }
    return nullptr;
}

DialogAnswerer::DialogAnswerer(std::function<bool(QWidget& dialog)> answer) : answer_(std::move(answer)) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) seen_ << widget;
    }
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
}

DialogAnswerer::~DialogAnswerer() { timer_.stop(); }

void DialogAnswerer::look() {
    // An answer may run the event loop, which can delete any of the windows listed.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) windows << widget;
    for (const QPointer<QWidget>& widget : windows) {
        if (widget.isNull() || !widget->isVisible() || qobject_cast<QDialog*>(widget) == nullptr || seen_.contains(widget))
            continue;
        seen_ << widget;
        if (answer_(*widget)) ++answered_;
    }
}

bool dragOver(QWidget& target, const QMimeData& data, QPoint at, Qt::DropActions actions) {
    const QPointF point = centreOr(target, at);
    QDragEnterEvent enter(point.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(point.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    return move.isAccepted();
}

Qt::DropAction drop(QWidget& target, const QMimeData& data, QPoint at, Qt::DropActions actions) {
    if (!dragOver(target, data, at, actions)) {
        dragLeave(target);
        return Qt::IgnoreAction;
    }
    QDropEvent dropEvent(QPointF(centreOr(target, at)), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &dropEvent);
    return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
}

void dragLeave(QWidget& target) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(&target, &leave);
}

std::filesystem::path saveGrab(QWidget& widget, const std::string& name) {
    const auto folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name + ".png");
    widget.grab().save(QString::fromStdString(file.string()), "PNG");
    return file;
}

}  // namespace test_support::widgets
