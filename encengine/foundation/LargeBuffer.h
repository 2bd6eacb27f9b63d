// Room for a large array or text in one allocation, with the advice that lets the system back
// it with huge pages (see system/LargeBuffers.h): call it before the first write.
#pragma once

#include <cstddef>

#include "encengine/foundation/Platform.h"

namespace encengine {

template <typename Container>
void reserveFresh(Container& container, std::size_t count) {
    container.reserve(count);
    platform::LargeBuffers::adviseHugePages(
        static_cast<void*>(container.data()),
        container.capacity() * sizeof(typename Container::value_type));
}

}  // namespace encengine
