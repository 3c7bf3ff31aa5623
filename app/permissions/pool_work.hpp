#pragma once

// Work that may block (the sound server, a test recording) kept off the main
// thread: it runs on a thread of Qt's global pool, and its result comes back
// on the main thread, to a context object that may be gone by then.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace quorvane::permissions {

// `done` gets what `work` returned, on the main thread, unless `context` was deleted first.
template <typename Result>
void runOnPool(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
    QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start([target, work = std::move(work), done = std::move(done)] {
        Result result = work();
        // The context is tested on the main thread, where it could be deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, result = std::move(result)] {
                if (!target.isNull()) done(result);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quorvane::permissions
