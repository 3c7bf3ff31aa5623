#pragma once

// The recorder of a global shortcut: the key combination in an editable
// field, spelled as the tray panel's hints are, and a button that removes
// it. The shortcut store keeps the choice; a combination of a key alone (no
// modifier) is refused, as it would take that key from every other program.
//
//     new ShortcutRecorder(state.shortcuts(), hotkey::ShortcutName::toggleRecording());

#include <optional>

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include "app/hotkey/shortcut.hpp"
#include "app/hotkey/shortcut_name.hpp"

class QKeySequenceEdit;

namespace quorvane::hotkey {
class KeyboardShortcuts;
}

namespace quorvane::ui {

// Between Qt's key sequences and the stored combinations; none for a key the
// shortcuts cannot name or a combination without a modifier.
std::optional<hotkey::Shortcut> shortcutFromKeys(QKeyCombination keys);
QKeySequence keysOf(const hotkey::Shortcut& shortcut);
// Keys as the desktop spells them, the stored shortcuts' own text where there is one:
// "Ctrl+Alt+Super+R", never Qt's "Meta+Ctrl+Alt+R".
QString shortcutText(const QKeySequence& keys);

class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    ShortcutRecorder(hotkey::KeyboardShortcuts& shortcuts, hotkey::ShortcutName name, QWidget* parent = nullptr);

    QKeySequenceEdit* editor() const { return editor_; }

private:
    void display(const std::optional<hotkey::Shortcut>& shortcut);

    hotkey::KeyboardShortcuts& shortcuts_;
    hotkey::ShortcutName name_;
    QKeySequenceEdit* editor_;
};

}  // namespace quorvane::ui
