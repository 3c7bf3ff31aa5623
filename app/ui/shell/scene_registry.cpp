#include "app/ui/shell/scene_registry.hpp"

#include <QEvent>
#include <QScreen>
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
    // Replaced contents go with the registry, before what they show.
    for (auto& content : retired_) delete content.data();
    for (auto& [id, window] : windows_) {
        // Hidden first, while its content is whole: a view that reacts to the close can.
        if (window) window->hide();
        delete window.data();
    }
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
        build(id, *window);
        if (!scene->second.defaultSize.isEmpty()) {
            // A screen smaller than the default (a laptop at twice the density) takes the window whole.
            QSize size = scene->second.defaultSize;
            if (const QScreen* screen = window->screen()) size = size.boundedTo(screen->availableGeometry().size());
            window->resize(size);
        }
        if (scene->second.tracked) {
            shown_[window] = false;
            window->installEventFilter(this);
        }
        if (decorate_) decorate_(id, *window);
        windows_[id] = window;
        emit windowCreated(window);
    } else if (!window->isVisible()) {
        build(id, *window);  // closed before: it opens as new
    }
    bringForward(*window);
}

void SceneRegistry::bringForward(QWidget& window) {
    // A minimised window stays visible to Qt; showing it alone leaves it in the taskbar.
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void SceneRegistry::bringVisibleForward() {
    QWidget* main = this->window("main");
    for (const auto& [id, window] : windows_) {
        if (window && window->isVisible() && window != main) bringForward(*window);
    }
    // The main window last, so it is the one on top and with the focus.
    if (main && main->isVisible()) bringForward(*main);
}

void SceneRegistry::build(const std::string& id, QWidget& window) {
    if (QWidget* old = contents_[id]) {
        // Its dialogs go with it; it leaves the window at once and is deleted once the
        // events queued for it are done (it may be what asked for the window).
        for (QWidget* child : old->findChildren<QWidget*>()) {
            if (child->isWindow()) child->close();
        }
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
        std::erase_if(retired_, [](const QPointer<QWidget>& content) { return content.isNull(); });
        retired_.emplace_back(old);
    }
    const auto view = views_.find(id);
    QWidget* content = view != views_.end() && view->second ? view->second() : nullptr;
    if (content) window.layout()->addWidget(content);
    contents_[id] = content;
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
