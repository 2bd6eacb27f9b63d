#include "ui/platform/ProgramEnd.h"

#include <vector>

namespace ui::platform {

namespace {
struct Steps {
    std::vector<std::function<void()>> pending;
    bool running = false;
};

Steps& steps()
{
    static Steps all;
    return all;
}
}  // namespace

void ProgramEnd::atEnd(std::function<void()> step)
{
    steps().pending.push_back(std::move(step));
}

void ProgramEnd::run()
{
    Steps& all = steps();
    all.running = true;
    while (!all.pending.empty()) {
        std::function<void()> step = std::move(all.pending.back());
        all.pending.pop_back();
        if (step) {
            step();
        }
    }
    all.running = false;
}

bool ProgramEnd::isRunning()
{
    return steps().running;
}

}  // namespace ui::platform
