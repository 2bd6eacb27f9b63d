#pragma once
// The end of the program's objects. What lives as long as the program (the window, the
// presentations, the process-wide services, the animations' owner) is made on first use and
// registers here how it goes; the program's end runs those steps, the latest made first, while
// the application object and Qt's widget state are still whole. Nothing of the program is left
// for QApplication's destructor. untilEnd() is that pattern in one call: the owner's accessor
// names its slot and how to make the object, and what to do before it is deleted, if anything.

#include <functional>
#include <mutex>
#include <utility>

namespace ui::platform {

class ProgramEnd {
public:
    // Adds a step to the end (on the GUI thread): it runs once, before the steps added earlier.
    static void atEnd(std::function<void()> step);
    // Runs every step, the latest added first (steps added meanwhile too), on the GUI thread.
    static void run();

    // Nothing to do before an object's deletion.
    struct NoStep {
        template <typename T>
        void operator()(T&) const
        {
        }
    };

    // The object in slot (a static pointer or QPointer that nothing else fills), made by make()
    // when the slot is empty, on the GUI thread; its deletion is then a step of the end, so the
    // objects go the latest made first. That step runs beforeDeletion on the object (to stop its
    // work, say), deletes it and empties the slot; the slot holds the object until then, so that
    // whatever its teardown reaches still finds it. An object gone earlier (its slot emptied) is
    // skipped; a use after the end makes a new one, which the end's next round deletes.
    template <typename Slot, typename Make, typename Before = NoStep>
    static auto& untilEnd(Slot& slot, Make&& make, Before beforeDeletion = {})
    {
        if (slot == nullptr) {
            slot = std::forward<Make>(make)();
            atEnd([&slot, beforeDeletion]() mutable {
                if (slot == nullptr) {
                    return;
                }
                auto* object = &*slot;
                beforeDeletion(*object);
                delete object;
                // Unless its destructor already did (or made another in its place).
                if (slot == object) {
                    slot = nullptr;
                }
            });
        }
        return *slot;
    }

    // The same for a slot that other threads read too, under lock: it is looked at and filled
    // under the lock, and the end takes the object out of it under the lock first, so that no
    // thread meets the object on its way out, then runs beforeDeletion and deletes it.
    template <typename T, typename Make, typename Before = NoStep>
    static T& untilEnd(std::mutex& lock, T*& slot, Make&& make, Before beforeDeletion = {})
    {
        std::lock_guard guard(lock);
        if (slot == nullptr) {
            slot = std::forward<Make>(make)();
            atEnd([&lock, &slot, beforeDeletion]() mutable {
                T* object = nullptr;
                {
                    std::lock_guard taking(lock);
                    std::swap(object, slot);
                }
                if (object != nullptr) {
                    beforeDeletion(*object);
                    delete object;
                }
            });
        }
        return *slot;
    }
};

}  // namespace ui::platform
