#include "app/ui/common/preference_signals.hpp"

#include <map>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "app/ui/common/failure_alert.hpp"

namespace quorvane::ui {
namespace {

struct Entry {
    std::weak_ptr<platform::Preferences> store;
    QPointer<PreferenceSignals> object;
};

}  // namespace

PreferenceSignals& PreferenceSignals::of(const std::shared_ptr<platform::Preferences>& store) {
    static std::map<const platform::Preferences*, Entry> entries;
    std::erase_if(entries, [](const auto& entry) { return entry.second.store.expired() || !entry.second.object; });
    auto& entry = entries[store.get()];
    if (entry.object && !entry.store.expired()) return *entry.object;
    auto* object = new PreferenceSignals;
    object->setParent(QCoreApplication::instance());
    entry = {store, object};
    QPointer<PreferenceSignals> target(object);
    std::weak_ptr<platform::Preferences> weak = store;
    // The writer may be any thread: the signal is sent from the object's own.
    store->setChangeHook([target, weak](const std::string& key) {
        if (!target) return;
        const QString name = QString::fromStdString(key);
        QMetaObject::invokeMethod(
            target.data(),
            [target, weak, name] {
                if (!target) return;
                if (const auto store = weak.lock(); store && !store->lastWriteError()) target->toldWriteError_.reset();
                emit target->changed(name);
            },
            Qt::QueuedConnection);
    });
    return *object;
}

QMetaObject::Connection PreferenceSignals::follow(const std::shared_ptr<platform::Preferences>& store,
                                                  const std::string& key, QObject* context,
                                                  std::function<void()> reaction) {
    const QString name = QString::fromStdString(key);
    return connect(&of(store), &PreferenceSignals::changed, context, [name, reaction = std::move(reaction)](const QString& changed) {
        if (changed == name) reaction();
    });
}

void PreferenceSignals::tellUnstored(const std::shared_ptr<platform::Preferences>& store, QObject* context,
                                     std::function<bool()> askedHere, std::function<void(const QString& text)> tell) {
    auto& hub = of(store);
    std::weak_ptr<platform::Preferences> weak = store;
    connect(&hub, &PreferenceSignals::changed, context,
            [&hub, weak, askedHere = std::move(askedHere), tell = std::move(tell)] {
                const auto store = weak.lock();
                if (!store || !askedHere()) return;
                const auto failure = store->lastWriteError();
                if (!failure || failure == hub.toldWriteError_) return;
                hub.toldWriteError_ = failure;
                tell(unstoredText(*failure));
            });
}

void PreferenceSignals::alertUnstored(const std::shared_ptr<platform::Preferences>& store, QWidget* window) {
    tellUnstored(
        store, window, [window] { return window->isVisible() && window->isActiveWindow(); },
        [window](const QString& text) { showFailureAlert(window, unstoredTitle(), text); });
}

QString PreferenceSignals::unstoredText(const std::string& reason) {
    return QString::fromStdString(reason) + QStringLiteral("\n\nThe change holds until Quorvane quits.");
}

}  // namespace quorvane::ui
