#pragma once

// Preferences as the views follow them: one Qt object per preference store
// that signals each changed key, whichever window or service wrote it. The
// signal is queued, so a view reacts after the change, never inside it.
//
//     PreferenceSignals::follow(*preferences, key, this, [this] { refresh(); });

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

class QWidget;

#include "platform/base/preferences.hpp"

namespace quorvane::ui {

class PreferenceSignals : public QObject {
    Q_OBJECT

public:
    // The one object of the store, made on first use (it takes the store's
    // change hook); main thread only.
    static PreferenceSignals& of(const std::shared_ptr<platform::Preferences>& store);
    // Calls `reaction` in `context`'s turn of the event loop after every change
    // of `key`, until `context` goes away.
    static QMetaObject::Connection follow(const std::shared_ptr<platform::Preferences>& store, const std::string& key,
                                          QObject* context, std::function<void()> reaction);

    // A change the store could not write holds for this run only. After each
    // change, while `askedHere` says the user acts in `context`'s view, `tell`
    // hears the reason (as unstoredText words it), once for each reason whichever
    // view tells it; a change written again lets the next failure be told.
    static void tellUnstored(const std::shared_ptr<platform::Preferences>& store, QObject* context,
                             std::function<bool()> askedHere, std::function<void(const QString& text)> tell);
    // The same in a window: an alert titled unstoredTitle while it is the active window.
    static void alertUnstored(const std::shared_ptr<platform::Preferences>& store, QWidget* window);
    static QString unstoredTitle() { return QStringLiteral("Couldn't Save the Settings"); }
    static QString unstoredText(const std::string& reason);

signals:
    void changed(const QString& key);

private:
    PreferenceSignals() = default;

    std::optional<std::string> toldWriteError_;  // the last reason told of a change not stored
};

}  // namespace quorvane::ui
