#include "ui/platform/NotificationCenter.h"

#include <algorithm>

namespace ui::platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter;  // lives to the end of the process
    return *center;
}

void NotificationCenter::watch(const QObject* owner)
{
    // Registrations die with their owner; the connection is made once per owner.
    static const char* const watchedProperty = "_veiltext_notification_watch";
    auto* mutableOwner = const_cast<QObject*>(owner);
    if (mutableOwner->property(watchedProperty).toBool()) {
        return;
    }
    mutableOwner->setProperty(watchedProperty, true);
    QObject::connect(mutableOwner, &QObject::destroyed, [this, owner] { removeObserver(owner); });
}

void NotificationCenter::addObserver(const QObject* owner, const QString& name, Handler handler)
{
    std::lock_guard guard(lock);
    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->ownerGuard = owner;
    entry->name = name;
    entry->handler = std::make_shared<Handler>(std::move(handler));
    entries.push_back(std::move(entry));
    if (owner != nullptr) {
        watch(owner);
    }
}

void NotificationCenter::removeObserver(const QObject* owner)
{
    std::lock_guard guard(lock);
    for (auto& entry : entries) {
        if (entry->owner == owner) {
            entry->alive = false;
        }
    }
    std::erase_if(entries, [](const auto& entry) { return !entry->alive; });
}

void NotificationCenter::removeObserver(const QObject* owner, const QString& name)
{
    std::lock_guard guard(lock);
    for (auto& entry : entries) {
        if (entry->owner == owner && entry->name == name) {
            entry->alive = false;
        }
    }
    std::erase_if(entries, [](const auto& entry) { return !entry->alive; });
}

void NotificationCenter::post(const QString& name, const QObject* sender, const QVariantMap& userInfo)
{
    const Notification notification{name, sender, userInfo};
    // Handlers run outside the lock on a snapshot, so they may add or remove observers (or post)
    // themselves; an entry removed by an earlier handler of the same post is skipped.
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard guard(lock);
        for (const auto& entry : entries) {
            if (entry->name == notification.name) {
                targets.push_back(entry);
            }
        }
    }
    for (const auto& entry : targets) {
        {
            std::lock_guard guard(lock);
            if (!entry->alive || (entry->owner != nullptr && entry->ownerGuard.isNull())) {
                continue;
            }
        }
        (*entry->handler)(notification);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard guard(lock);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return entry->alive && entry->name == name;
    }));
}

}  // namespace ui::platform
