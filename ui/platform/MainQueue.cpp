/*
 * Runs work on the application's thread by posting it to the QCoreApplication object, either
 * queued or blocking.
 */
#include "ui/platform/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace ui::platform {

bool MainQueue::isCurrent()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void MainQueue::async(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void MainQueue::sync(const std::function<void()>& work)
{
    if (isCurrent()) {
        work();
        return;
    }
    // Capturing work by reference works because the blocking connection returns only after the
    // lambda has run.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&work] { work(); }, Qt::BlockingQueuedConnection);
}

}  // namespace ui::platform
