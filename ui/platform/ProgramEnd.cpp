/*
 * Keeps one process-wide list of end steps, made on first use: atEnd appends to it, and run takes
 * steps from its back, so the latest runs first, including steps added meanwhile.
 */
#include "ui/platform/ProgramEnd.h"

#include <vector>

namespace ui::platform {

namespace {
struct Steps {
    std::vector<std::function<void()>> pending;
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
    while (!all.pending.empty()) {
        // The step is taken out before it runs, so that a step that adds others leaves no dangling
        // reference.
        std::function<void()> step = std::move(all.pending.back());
        all.pending.pop_back();
        if (step) {
            step();
        }
    }
}

}  // namespace ui::platform
