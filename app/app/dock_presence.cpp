#include "app/app/dock_presence.hpp"

namespace quorvane::app {
namespace {

struct Presence {
    std::int64_t openWindows = 0;
    DockPresence::Policy policy = DockPresence::Policy::regular;
    std::function<void(DockPresence::Policy)> sink;
    std::shared_ptr<const platform::Preferences> preferences;
};

Presence& presence() {
    static Presence value;
    return value;
}

}  // namespace

void DockPresence::setPreferences(std::shared_ptr<const platform::Preferences> preferences) {
    presence().preferences = std::move(preferences);
}

bool DockPresence::showInDock() {
    const auto& preferences = presence().preferences;
    return !preferences || preferences->boolean(showInDockKey).value_or(true);
}

void DockPresence::apply() {
    auto& current = presence();
    current.policy = current.openWindows < 1 && !showInDock() ? Policy::accessory : Policy::regular;
    if (current.sink) current.sink(current.policy);
}

void DockPresence::windowOpened() {
    ++presence().openWindows;
    apply();
}

void DockPresence::windowClosed() {
    auto& current = presence();
    if (current.openWindows > 0) --current.openWindows;
    apply();
}

std::int64_t DockPresence::openWindows() { return presence().openWindows; }

DockPresence::Policy DockPresence::policy() { return presence().policy; }

void DockPresence::setPolicySink(std::function<void(Policy)> sink) { presence().sink = std::move(sink); }

}  // namespace quorvane::app
