#include "app/ui/setup/shortcut_recorder.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QToolButton>

#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/ui/common/preference_signals.hpp"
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

// The key sequence field, showing its keys as the desktop spells them (Qt would say "Meta+Ctrl+Alt+R").
class ShortcutField : public QKeySequenceEdit {
public:
    explicit ShortcutField(QWidget* parent) : QKeySequenceEdit(parent) {}

    void show(const QKeySequence& keys) {
        setKeySequence(keys);
        respell();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QKeySequenceEdit::keyPressEvent(event);
        respell();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        QKeySequenceEdit::keyReleaseEvent(event);
        respell();
    }

private:
    void respell() {
        auto* field = findChild<QLineEdit*>();
        if (field == nullptr || keySequence().isEmpty()) return;
        // The ", ..." Qt adds while it waits for more keys stays.
        static const QString more = QStringLiteral(", ...");
        field->setText(shortcutText(keySequence()) + (field->text().endsWith(more) ? more : QString()));
    }
};

// Qt's modifiers as the shortcuts name them.
std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    using hotkey::Shortcut;
    std::uint32_t flags = 0;
    if (modifiers & Qt::ControlModifier) flags |= Shortcut::control;
    if (modifiers & Qt::ShiftModifier) flags |= Shortcut::shift;
    if (modifiers & Qt::AltModifier) flags |= Shortcut::option;
    if (modifiers & Qt::MetaModifier) flags |= Shortcut::command;
    return flags;
}

}  // namespace

QString shortcutText(const QKeySequence& keys) {
    QStringList parts;
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        if (const auto shortcut = shortcutFromKeys(combination)) {
            parts << QString::fromStdString(shortcut->description());
            continue;
        }
        // No stored form (a key alone, or one the shortcuts cannot name): the same order and words.
        const auto text = hotkey::Shortcut::shownModifiers(modifierFlags(combination.keyboardModifiers()));
        parts << QString::fromStdString(text) + QKeySequence(combination.key()).toString(QKeySequence::NativeText);
    }
    return parts.join(QStringLiteral(", "));
}

std::optional<hotkey::Shortcut> shortcutFromKeys(QKeyCombination keys) {
    using hotkey::Shortcut;
    const std::string text = Shortcut::storedModifiers(modifierFlags(keys.keyboardModifiers()));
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
    : QWidget(parent), shortcuts_(shortcuts), name_(std::move(name)), editor_(new ShortcutField(this)) {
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
    // A combination another program's preferences file brings shows, and is the one grabbed.
    PreferenceSignals::follow(shortcuts_.preferences(), hotkey::KeyboardShortcuts::preferenceKey(name_), this, [this] {
        shortcuts_.reload(name_);
        if (!editor_->hasFocus()) display(shortcuts_.shortcut(name_));
    });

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
    static_cast<ShortcutField*>(editor_)->show(shortcut ? keysOf(*shortcut) : QKeySequence());
}

}  // namespace quorvane::ui
