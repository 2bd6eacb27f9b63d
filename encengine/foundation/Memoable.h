#pragma once

#include <memory>
#include <typeinfo>

#include "encengine/foundation/Exceptions.h"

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

// other as the receiver's own class, for reset(other); another class is a ClassCastError.
template <typename T>
const T& sameClass(const T& receiver, const Memoable& other) {
    if (typeid(other) != typeid(receiver)) {
        throw ClassCastError("cannot reset from an object of another class");
    }
    return static_cast<const T&>(other);
}

}  // namespace encengine
