#include "encengine/steganography/CoeffWrapper.h"

#include <utility>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"

namespace encengine {

CoeffWrapper::CoeffWrapper(Flags bits, Flags nulls, int size)
    : bits(std::move(bits)), nulls(std::move(nulls)), size(size) {
    checkArrayLength(size);
    const auto n = static_cast<std::size_t>(size);
    if (this->bits.size() < n || this->nulls.size() < n) {
        throw IndexError("coefficient flags hold fewer than " + std::to_string(size) + " entries");
    }
    this->bits.resize(n);
    this->nulls.resize(n);
}

int CoeffWrapper::getBit(int i) const {
    checkIndex(static_cast<std::size_t>(size), i);
    return bitAt(static_cast<std::size_t>(i));
}

}  // namespace encengine
