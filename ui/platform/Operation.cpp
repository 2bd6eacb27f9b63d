/*
 * Drives the base operation's lifecycle and announces each state change to observers before and
 * after the value is stored. start moves from idle through executing to finished, and cancel sets
 * the cancelled flag once. Each setter wraps its store in willChange/didChange, so an observer
 * such as a queue watching IsFinished hears both phases on the changing thread. Observers are kept
 * by token in a list guarded by a mutex.
 */
#include "ui/platform/Operation.h"

namespace ui::platform {

void Operation::start()
{
    // A repeated start() on a running or finished operation is ignored.
    if (isExecuting() || isFinished()) {
        return;
    }
    // A cancelled operation still announces finished, so a queue waiting on IsFinished frees its
    // place.
    if (isCancelled()) {
        setFinished(true);
        return;
    }
    setExecuting(true);
    main();
    setExecuting(false);
    setFinished(true);
}

void Operation::cancel()
{
    // A second cancel() announces nothing.
    if (cancelled.load()) {
        return;
    }
    willChange(Key::IsCancelled);
    cancelled.store(true);
    didChange(Key::IsCancelled);
}

QString Operation::keyName(Key key)
{
    switch (key) {
    case Key::IsCancelled:
        return QStringLiteral("isCancelled");
    case Key::IsExecuting:
        return QStringLiteral("isExecuting");
    case Key::IsFinished:
        return QStringLiteral("isFinished");
    }
    // Reached only for a value outside the enum.
    return {};
}

void Operation::setExecuting(bool value)
{
    willChange(Key::IsExecuting);
    executing.store(value);
    didChange(Key::IsExecuting);
}

void Operation::setFinished(bool value)
{
    willChange(Key::IsFinished);
    finished.store(value);
    didChange(Key::IsFinished);
}

std::uint64_t Operation::addObserver(Observer observer)
{
    std::lock_guard guard(observerLock);
    // Tokens start at 1 and grow by one per observer.
    const std::uint64_t token = nextToken++;
    observers.emplace_back(token, std::make_shared<Observer>(std::move(observer)));
    return token;
}

void Operation::removeObserver(std::uint64_t token)
{
    std::lock_guard guard(observerLock);
    // An unknown token removes nothing.
    std::erase_if(observers, [token](const auto& entry) { return entry.first == token; });
}

void Operation::announce(Key key, Phase phase)
{
    // Observers run outside the lock: one may remove itself, or start other operations.
    std::vector<std::shared_ptr<Observer>> current;
    {
        std::lock_guard guard(observerLock);
        current.reserve(observers.size());
        for (const auto& entry : observers) {
            current.push_back(entry.second);
        }
    }
    // The shared_ptr copies keep an observer that removes itself mid-announcement alive until its
    // call returns.
    for (const auto& observer : current) {
        (*observer)(*this, key, phase);
    }
}

}  // namespace ui::platform
