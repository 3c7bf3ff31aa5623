#include "app/hotkey/shortcut_name.hpp"

#include <X11/keysym.h>

namespace quorvane::hotkey {

const ShortcutName& ShortcutName::toggleRecording() {
    static const ShortcutName name{"toggleRecording",
                                   Shortcut{XK_r, Shortcut::control | Shortcut::option | Shortcut::command}};
    return name;
}

const ShortcutName& ShortcutName::toggleMute() {
    static const ShortcutName name{"toggleMute",
                                   Shortcut{XK_m, Shortcut::control | Shortcut::option | Shortcut::command}};
    return name;
}

}  // namespace quorvane::hotkey
