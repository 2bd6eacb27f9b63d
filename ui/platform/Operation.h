#pragma once
// A unit of work for an OperationQueue. A plain operation does its work in main(); the default
// start() runs main() and is done when main() returns. An operation that finishes later (after an
// animation, say) overrides start(), main() and cancel(), keeps its own executing and finished
// state and announces every change with willChange()/didChange(), so the queue learns when it may
// start the next one.
//
// Observers hear each change twice, on the changing thread: before the value is stored and after.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ui::platform {

class Operation : public std::enable_shared_from_this<Operation> {
public:
    enum class Key { IsCancelled, IsExecuting, IsFinished };
    enum class Phase { WillChange, DidChange };
    using Observer = std::function<void(Operation& operation, Key key, Phase phase)>;

    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Does nothing when the operation is executing or finished already; finishes at once, without
    // main(), when it was cancelled; else executing, main(), finished.
    virtual void start();
    virtual void main() {}
    // Marks the operation cancelled; main() may look at isCancelled() and stop early.
    virtual void cancel();

    virtual bool isCancelled() const { return cancelled.load(); }
    virtual bool isExecuting() const { return executing.load(); }
    virtual bool isFinished() const { return finished.load(); }

    // The key's name as the queue's observers know it ("isExecuting").
    static QString keyName(Key key);

    // Returns a token for removeObserver.
    std::uint64_t addObserver(Observer observer);
    void removeObserver(std::uint64_t token);

protected:
    void willChange(Key key) { announce(key, Phase::WillChange); }
    void didChange(Key key) { announce(key, Phase::DidChange); }
    // Store and announce the base class's state.
    void setExecuting(bool value);
    void setFinished(bool value);

private:
    void announce(Key key, Phase phase);

    std::atomic<bool> cancelled{false};
    std::atomic<bool> executing{false};
    std::atomic<bool> finished{false};

    std::mutex observerLock;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> observers;
    std::uint64_t nextToken = 1;
};

}  // namespace ui::platform
