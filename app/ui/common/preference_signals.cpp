#include "app/ui/common/preference_signals.hpp"

#include <map>

#include <QCoreApplication>
#include <QPointer>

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
    // The writer may be any thread: the signal is sent from the object's own.
    store->setChangeHook([target](const std::string& key) {
        if (!target) return;
        const QString name = QString::fromStdString(key);
        QMetaObject::invokeMethod(target.data(), [target, name] { if (target) emit target->changed(name); },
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

}  // namespace quorvane::ui
