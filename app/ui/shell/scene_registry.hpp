#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvane::ui {

// The program's windows by id: "main", "setup", "feedback" and "settings".
// Each view registers the content of its window; opening a window that is
// open raises it, so each id names one window, and opening one that was
// closed builds its content anew, so nothing of what it showed before (a
// search, a selection, a result) comes back. The main, set-up and settings
// windows count for the taskbar entry (DockPresence) while shown.
// Main thread only.
class SceneRegistry : public QObject {
    Q_OBJECT

public:
    struct Scene {
        QString title;
        QSize defaultSize;  // empty: the content's own size
        bool tracked = false;
    };

    SceneRegistry();
    ~SceneRegistry() override;

    // Makes the content of a window each time it opens; a window without one opens empty.
    void registerView(const std::string& id, std::function<QWidget*()> makeContent);
    // Opens (or raises) the window; an unknown id is logged and ignored.
    void open(const std::string& id);
    // The window of the id while it exists; null otherwise.
    QWidget* window(const std::string& id) const;
    bool hasVisibleWindows() const;
    // Raises the open windows, minimised ones too, the main window on top with the focus.
    void bringVisibleForward();
    // Called with each window the registry makes (the menu bar of "main" goes in here).
    void setWindowDecorator(std::function<void(const std::string& id, QWidget& window)> decorate) {
        decorate_ = std::move(decorate);
    }
    // Every window the registry made that still exists.
    std::vector<QWidget*> windows() const;

    static const std::map<std::string, Scene>& scenes();

signals:
    void windowCreated(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void bringForward(QWidget& window);
    // Replaces the window's content (if any) with a new one from its view.
    void build(const std::string& id, QWidget& window);

    std::map<std::string, std::function<QWidget*()>> views_;
    std::map<std::string, QPointer<QWidget>> windows_;
    std::map<std::string, QPointer<QWidget>> contents_;
    std::vector<QPointer<QWidget>> retired_;  // replaced contents not deleted yet
    std::map<QObject*, bool> shown_;  // tracked windows and whether they count now
    std::function<void(const std::string&, QWidget&)> decorate_;
};

}  // namespace quorvane::ui
