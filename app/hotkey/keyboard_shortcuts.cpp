#include "app/hotkey/keyboard_shortcuts.hpp"

// Qt before Xlib, whose macros (Bool, Status, None) break Qt's headers.
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "app/diagnostics/app_log.hpp"

namespace quorvane::hotkey {
namespace {

using diagnostics::AppLog;
using diagnostics::publicValue;

const AppLog& log() {
    static const AppLog value(diagnostics::logCategory::app);
    return value;
}

constexpr unsigned relevantModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// X reports a refused grab asynchronously; the handler notes it during the
// round trip that follows the grab requests.
bool grabRefused = false;

int noteRefusal(Display*, XErrorEvent* event) {
    if (event->error_code == BadAccess) grabRefused = true;
    return 0;
}

}  // namespace

struct KeyboardShortcuts::Entry {
    ShortcutName name;
    std::vector<std::function<void()>> keyDown;
    std::vector<std::function<void()>> keyUp;
    bool enabled = true;
    // The grab in force: key code and modifier mask.
    std::optional<std::pair<unsigned, unsigned>> grabbed;
    bool held = false;  // pressed, release not seen yet
};

KeyboardShortcuts::KeyboardShortcuts(std::shared_ptr<platform::Preferences> defaults, const std::string& displayName)
    : defaults_(std::move(defaults)) {
    const char* display = std::getenv("DISPLAY");
    if (displayName.empty() && (display == nullptr || display[0] == '\0')) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        log().notice({"hotkeys: off, ", publicValue(wayland != nullptr && wayland[0] != '\0'
                                                        ? "this Wayland session has no X11 display"
                                                        : "no X11 display")});
        return;
    }
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (display_ == nullptr) {
        log().error({"hotkeys: off, couldn't open the X11 display ",
                     publicValue(displayName.empty() ? std::string(display) : displayName)});
        return;
    }
    root_ = DefaultRootWindow(display_);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    detectableAutoRepeat_ = supported == True;

    // NumLock sits on one of the modifiers Mod1..Mod5; grabs must ignore it.
    if (XModifierKeymap* map = XGetModifierMapping(display_)) {
        const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
        for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                if (map->modifiermap[modifier * map->max_keypermod + i] == numLock) numLockMask_ = 1u << modifier;
            }
        }
        XFreeModifiermap(map);
    }
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
}

KeyboardShortcuts::~KeyboardShortcuts() {
    notifier_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
}

KeyboardShortcuts::Entry& KeyboardShortcuts::entry(const ShortcutName& name) {
    for (auto& existing : entries_) {
        if (existing->name == name) return *existing;
    }
    entries_.push_back(std::make_unique<Entry>(Entry{name, {}, {}, true, std::nullopt, false}));
    return *entries_.back();
}

const KeyboardShortcuts::Entry* KeyboardShortcuts::find(const ShortcutName& name) const {
    for (const auto& existing : entries_) {
        if (existing->name == name) return existing.get();
    }
    return nullptr;
}

void KeyboardShortcuts::onKeyDown(const ShortcutName& name, std::function<void()> handler) {
    auto& target = entry(name);
    target.keyDown.push_back(std::move(handler));
    update(target);
}

void KeyboardShortcuts::onKeyUp(const ShortcutName& name, std::function<void()> handler) {
    auto& target = entry(name);
    target.keyUp.push_back(std::move(handler));
    update(target);
}

void KeyboardShortcuts::enable(const std::vector<ShortcutName>& names) {
    for (const auto& name : names) {
        auto& target = entry(name);
        target.enabled = true;
        update(target);
    }
}

void KeyboardShortcuts::disable(const std::vector<ShortcutName>& names) {
    for (const auto& name : names) {
        auto& target = entry(name);
        target.enabled = false;
        update(target);
    }
}

bool KeyboardShortcuts::isEnabled(const ShortcutName& name) const {
    const Entry* found = find(name);
    return found == nullptr || found->enabled;
}

bool KeyboardShortcuts::isListening(const ShortcutName& name) const {
    const Entry* found = find(name);
    return found != nullptr && found->grabbed.has_value();
}

std::optional<Shortcut> KeyboardShortcuts::shortcut(const ShortcutName& name) const {
    const auto stored = defaults_->string(preferenceKey(name));
    if (!stored) return name.defaultShortcut;
    if (stored->empty()) return std::nullopt;
    // An unreadable stored value is treated as no choice at all.
    if (auto parsed = Shortcut::parse(*stored)) return parsed;
    return name.defaultShortcut;
}

void KeyboardShortcuts::setShortcut(std::optional<Shortcut> shortcut, const ShortcutName& name) {
    defaults_->set(preferenceKey(name), shortcut ? shortcut->storedText() : std::string());
    if (find(name) != nullptr) update(entry(name));
}

void KeyboardShortcuts::update(Entry& entry) {
    ungrab(entry);
    if (display_ == nullptr || !entry.enabled || (entry.keyDown.empty() && entry.keyUp.empty())) return;
    if (const auto combination = shortcut(entry.name)) grab(entry, *combination);
}

unsigned KeyboardShortcuts::xModifiers(std::uint32_t modifiers) const {
    unsigned mask = 0;
    if ((modifiers & Shortcut::shift) != 0) mask |= ShiftMask;
    if ((modifiers & Shortcut::control) != 0) mask |= ControlMask;
    if ((modifiers & Shortcut::option) != 0) mask |= Mod1Mask;
    if ((modifiers & Shortcut::command) != 0) mask |= Mod4Mask;
    return mask;
}

void KeyboardShortcuts::grab(Entry& entry, const Shortcut& shortcut) {
    const KeyCode code = XKeysymToKeycode(display_, shortcut.key);
    if (code == 0) {
        log().error({"hotkey ", publicValue(shortcut.description()), ": no such key on this keyboard"});
        return;
    }
    const unsigned mask = xModifiers(shortcut.modifiers);
    // The same combination with CapsLock or NumLock on is another grab for X.
    const unsigned variants[] = {0, LockMask, numLockMask_, LockMask | numLockMask_};
    XSync(display_, False);
    grabRefused = false;
    auto* previous = XSetErrorHandler(noteRefusal);
    for (unsigned variant : variants) XGrabKey(display_, code, mask | variant, root_, False, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    XSetErrorHandler(previous);
    entry.grabbed = std::make_pair(static_cast<unsigned>(code), mask);
    if (grabRefused) {
        ungrab(entry);
        log().error({"hotkey ", publicValue(shortcut.description()), " is taken by another program"});
    }
}

void KeyboardShortcuts::ungrab(Entry& entry) {
    if (!entry.grabbed) return;
    const auto [code, mask] = *entry.grabbed;
    const unsigned variants[] = {0, LockMask, numLockMask_, LockMask | numLockMask_};
    for (unsigned variant : variants) XUngrabKey(display_, static_cast<int>(code), mask | variant, root_);
    XFlush(display_);
    entry.grabbed.reset();
    entry.held = false;
}

void KeyboardShortcuts::dispatchPendingEvents() {
    if (display_ == nullptr) return;
    XSync(display_, False);
    handleEvents();
}

void KeyboardShortcuts::handleEvents() {
    while (display_ != nullptr && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const auto code = event.xkey.keycode;
        if (event.type == KeyRelease && !detectableAutoRepeat_ && XEventsQueued(display_, QueuedAfterReading) > 0) {
            // Without detectable auto-repeat a held key sends release/press
            // pairs with one time stamp: skip both.
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type == KeyPress && next.xkey.keycode == code && next.xkey.time == event.xkey.time) {
                XNextEvent(display_, &next);
                continue;
            }
        }
        std::vector<std::function<void()>> handlers;
        for (auto& candidate : entries_) {
            if (!candidate->grabbed || candidate->grabbed->first != code) continue;
            if (event.type == KeyPress) {
                if (candidate->held || (event.xkey.state & relevantModifiers) != candidate->grabbed->second) continue;
                candidate->held = true;
                handlers.insert(handlers.end(), candidate->keyDown.begin(), candidate->keyDown.end());
            } else if (candidate->held) {
                candidate->held = false;
                handlers.insert(handlers.end(), candidate->keyUp.begin(), candidate->keyUp.end());
            }
        }
        // Copies: a handler may change the registrations.
        for (const auto& handler : handlers) handler();
    }
}

}  // namespace quorvane::hotkey
