#include "app/ui/shell/scene_registry.hpp"

#include <QEvent>
#include <QVBoxLayout>

#include "app/app/core_log.hpp"
#include "app/app/dock_presence.hpp"

namespace quorvane::ui {
const std::map<std::string, SceneRegistry::Scene>& SceneRegistry::scenes() {
    static const std::map<std::string, Scene> value = {
        {"main", {QStringLiteral("Quorvane"), QSize(1080, 640), true}},
        {"setup", {QStringLiteral("Set Up Quorvane"), QSize(), true}},
        {"feedback", {QStringLiteral("Send Feedback"), QSize(), false}},
        {"settings", {QStringLiteral("Quorvane Settings"), QSize(), true}},
    };
    return value;
}

SceneRegistry::SceneRegistry() = default;

SceneRegistry::~SceneRegistry() {
    for (auto& [id, window] : windows_) delete window.data();
}

void SceneRegistry::registerView(const std::string& id, std::function<QWidget*()> makeContent) {
    views_[id] = std::move(makeContent);
}

QWidget* SceneRegistry::window(const std::string& id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

std::vector<QWidget*> SceneRegistry::windows() const {
    std::vector<QWidget*> result;
    for (const auto& [id, window] : windows_) {
        if (window) result.push_back(window.data());
    }
    return result;
}

bool SceneRegistry::hasVisibleWindows() const {
    for (const auto& [id, window] : windows_) {
        if (window && window->isVisible()) return true;
    }
    return false;
}

void SceneRegistry::open(const std::string& id) {
    const auto scene = scenes().find(id);
    if (scene == scenes().end()) {
        app::appLog().error({"no window with the id ", diagnostics::publicValue(id)});
        return;
    }
    QWidget* window = this->window(id);
    if (window == nullptr) {
        window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowTitle(scene->second.title);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (const auto view = views_.find(id); view != views_.end() && view->second) layout->addWidget(view->second());
        if (!scene->second.defaultSize.isEmpty()) window->resize(scene->second.defaultSize);
        if (scene->second.tracked) {
            shown_[window] = false;
            window->installEventFilter(this);
        }
        if (decorate_) decorate_(id, *window);
        windows_[id] = window;
        emit windowCreated(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// One open per show and one close per hide of a tracked window.
bool SceneRegistry::eventFilter(QObject* watched, QEvent* event) {
    const auto found = shown_.find(watched);
    if (found != shown_.end()) {
        if (event->type() == QEvent::Show && !found->second) {
            found->second = true;
            app::DockPresence::windowOpened();
        } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Destroy) && found->second) {
            found->second = false;
            app::DockPresence::windowClosed();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvane::ui
