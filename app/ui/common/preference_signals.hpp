#pragma once

// Preferences as the views follow them: one Qt object per preference store
// that signals each changed key, whichever window or service wrote it. The
// signal is queued, so a view reacts after the change, never inside it.
//
//     PreferenceSignals::follow(*preferences, key, this, [this] { refresh(); });

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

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

signals:
    void changed(const QString& key);

private:
    PreferenceSignals() = default;
};

}  // namespace quorvane::ui
