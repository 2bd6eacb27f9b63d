/*
 * Makes one high-priority thread pool for the whole process, built on first use. Its destructor
 * runs at static teardown and blocks until all the work started on it has finished.
 */
#include "ui/platform/GlobalQueue.h"

#include <QThread>
#include <QThreadPool>

namespace ui::platform {

GlobalQueue& GlobalQueue::highPriority()
{
    static GlobalQueue queue;
    return queue;
}

GlobalQueue::GlobalQueue() : pool(std::make_unique<QThreadPool>())
{
    pool->setObjectName(QStringLiteral("GlobalQueue.highPriority"));
    pool->setThreadPriority(QThread::HighPriority);
}

GlobalQueue::~GlobalQueue()
{
    pool->waitForDone();
}

void GlobalQueue::async(std::function<void()> work)
{
    pool->start(std::move(work));
}

}  // namespace ui::platform
