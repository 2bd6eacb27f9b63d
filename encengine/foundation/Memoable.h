#pragma once

#include <memory>

namespace encengine {

// An object whose state can be copied out and restored.
class Memoable {
public:
    virtual ~Memoable() = default;
    // A new independent object of the same class in the same state.
    virtual std::unique_ptr<Memoable> copy() const = 0;
    // Takes over the state of other, which must be of the same class (else ClassCastError).
    virtual void reset(const Memoable& other) = 0;
};

}  // namespace encengine
