#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "app/hotkey/shortcut.hpp"
#include "app/hotkey/shortcut_name.hpp"
#include "platform/base/preferences.hpp"

struct _XDisplay;
class QSocketNotifier;

namespace quorvane::hotkey {

// System-wide shortcuts by name: key grabs on the X display's root window, so
// the combinations work whatever program is in front. The user's choice for a
// name is stored in the preferences under "KeyboardShortcuts_" + the name and
// takes the place of the default.
//
// Main thread only: the display's events are read by the Qt event loop of the
// thread that made the object, and handlers run there. A held key fires its
// key-down handlers once and its key-up handlers once, on release (auto-repeat
// is filtered out). Without an X display (a Wayland-only session) every
// shortcut stays off, which is logged once.
class KeyboardShortcuts {
public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit KeyboardShortcuts(std::shared_ptr<platform::Preferences> defaults, const std::string& displayName = {});
    ~KeyboardShortcuts();
    KeyboardShortcuts(const KeyboardShortcuts&) = delete;
    KeyboardShortcuts& operator=(const KeyboardShortcuts&) = delete;

    static constexpr std::string_view preferencePrefix = "KeyboardShortcuts_";
    static std::string preferenceKey(const ShortcutName& name) { return std::string(preferencePrefix) + name.rawValue; }

    // Whether a display is connected (false: every shortcut is off).
    bool isAvailable() const { return display_ != nullptr; }

    // Adds a handler; the name's combination is listened for from now on,
    // unless the name is disabled.
    void onKeyDown(const ShortcutName& name, std::function<void()> handler);
    void onKeyUp(const ShortcutName& name, std::function<void()> handler);
    // Start or stop listening for the names' combinations. Handlers and stored
    // combinations stay as they are.
    void enable(const std::vector<ShortcutName>& names);
    void disable(const std::vector<ShortcutName>& names);
    bool isEnabled(const ShortcutName& name) const;
    // Whether the name's combination is grabbed on the display now.
    bool isListening(const ShortcutName& name) const;

    // The user's choice, else the default; nullopt when the user removed it.
    std::optional<Shortcut> shortcut(const ShortcutName& name) const;
    // Stores the user's choice (nullopt: no combination) and listens for it.
    void setShortcut(std::optional<Shortcut> shortcut, const ShortcutName& name);

    // Handles every event the display has sent so far (after a round trip, so
    // input that reached the server before this call is included).
    void dispatchPendingEvents();

    // The store the combinations live in (the views follow their keys there).
    const std::shared_ptr<platform::Preferences>& preferences() const { return defaults_; }
    // Grabs the combination the store holds now (another program may have changed it).
    void reload(const ShortcutName& name) {
        if (find(name) != nullptr) update(entry(name));
    }

private:
    struct Entry;

    Entry& entry(const ShortcutName& name);
    const Entry* find(const ShortcutName& name) const;
    void update(Entry& entry);
    void grab(Entry& entry, const Shortcut& shortcut);
    void ungrab(Entry& entry);
    void handleEvents();
    unsigned xModifiers(std::uint32_t modifiers) const;

    std::shared_ptr<platform::Preferences> defaults_;
    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned numLockMask_ = 0;
    bool detectableAutoRepeat_ = false;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvane::hotkey
