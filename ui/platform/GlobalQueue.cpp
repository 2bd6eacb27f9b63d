#include "ui/platform/GlobalQueue.h"

#include <QThread>
#include <QThreadPool>

namespace ui::platform {

namespace {
thread_local const GlobalQueue* runningQueue = nullptr;
}  // namespace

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
    pool->start([this, work = std::move(work)] {
        runningQueue = this;
        work();
        runningQueue = nullptr;
    });
}

void GlobalQueue::waitUntilIdle()
{
    pool->waitForDone();
}

bool GlobalQueue::isCurrent() const
{
    return runningQueue == this;
}

}  // namespace ui::platform
