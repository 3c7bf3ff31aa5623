#include "app/ui/setup/shortcut_recorder.hpp"

#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QToolButton>

#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/ui/common/symbols.hpp"

namespace quorvane::ui {
namespace {

// Qt's names of keys whose X keysym name differs; one character keys are lower case.
QString keysymName(const QString& qtName) {
    static const std::pair<const char*, const char*> renamed[] = {
        {"Space", "space"}, {"Esc", "Escape"}, {"Del", "Delete"}, {"Ins", "Insert"}, {"PgUp", "Prior"},
        {"PgDown", "Next"}, {"Backspace", "BackSpace"}, {"Enter", "KP_Enter"},
    };
    for (const auto& [qt, x] : renamed) {
        if (qtName == QLatin1String(qt)) return QString::fromLatin1(x);
    }
    return qtName.size() == 1 ? qtName.toLower() : qtName;
}

}  // namespace

std::optional<hotkey::Shortcut> shortcutFromKeys(QKeyCombination keys) {
    using hotkey::Shortcut;
    std::string text;
    const auto modifiers = keys.keyboardModifiers();
    if (modifiers & Qt::ControlModifier) text += "ctrl+";
    if (modifiers & Qt::ShiftModifier) text += "shift+";
    if (modifiers & Qt::AltModifier) text += "alt+";
    if (modifiers & Qt::MetaModifier) text += "super+";
    if (text.empty()) return std::nullopt;
    const QString key = QKeySequence(keys.key()).toString(QKeySequence::PortableText);
    if (key.isEmpty()) return std::nullopt;
    return Shortcut::parse(text + keysymName(key).toStdString());
}

QKeySequence keysOf(const hotkey::Shortcut& shortcut) {
    QString text = QString::fromStdString(shortcut.description());
    text.replace(QStringLiteral("Super+"), QStringLiteral("Meta+"));
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

ShortcutRecorder::ShortcutRecorder(hotkey::KeyboardShortcuts& shortcuts, hotkey::ShortcutName name, QWidget* parent)
    : QWidget(parent), shortcuts_(shortcuts), name_(std::move(name)), editor_(new QKeySequenceEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(editor_, 1);
    auto* clear = new QToolButton(this);
    clear->setIcon(symbolIcon("minus.circle"));
    clear->setToolTip(QStringLiteral("Remove Shortcut"));
    clear->setAccessibleName(QStringLiteral("Remove Shortcut"));
    layout->addWidget(clear);
    display(shortcuts_.shortcut(name_));

    connect(editor_, &QKeySequenceEdit::editingFinished, this, [this] {
        const QKeySequence keys = editor_->keySequence();
        if (keys.isEmpty()) return;
        if (const auto shortcut = shortcutFromKeys(keys[0])) shortcuts_.setShortcut(*shortcut, name_);
        display(shortcuts_.shortcut(name_));  // a refused combination goes back to the stored one
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        shortcuts_.setShortcut(std::nullopt, name_);
        display(std::nullopt);
    });
}

void ShortcutRecorder::display(const std::optional<hotkey::Shortcut>& shortcut) {
    const QSignalBlocker quiet(editor_);
    editor_->setKeySequence(shortcut ? keysOf(*shortcut) : QKeySequence());
}

}  // namespace quorvane::ui
