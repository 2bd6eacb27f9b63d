/*
 * Draws every value from getrandom(2) through nextBytes, which the other methods call in turn.
 * Nothing is buffered or cached between calls.
 */
#include "system/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace platform {

void SecureRandom::nextBytes(void* out, std::size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        // getrandom may give fewer bytes than asked, so the loop moves on past what came and asks
        // again for the rest.
        ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom failed");
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::int32_t SecureRandom::nextInt() {
    std::uint32_t v;
    nextBytes(&v, sizeof v);
    return static_cast<std::int32_t>(v);
}

std::int32_t SecureRandom::nextInt(std::int32_t bound) {
    if (bound <= 0) throw std::invalid_argument("bound must be positive");
    const std::uint32_t ubound = static_cast<std::uint32_t>(bound);
    // Rejection sampling: drop the top partial range so every value is equally likely.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % ubound);
    // For example, with bound 10, UINT32_MAX % 10 is 5, so the limit is 4294967290; the 6 values
    // from it up are drawn again, and the rest split evenly across the 10 results.
    std::uint32_t v;
    do {
        nextBytes(&v, sizeof v);
    } while (v >= limit);
    return static_cast<std::int32_t>(v % ubound);
}

std::vector<std::int8_t> SecureRandom::generateSeed(std::size_t size) {
    // For size 0 the vector is empty and nextBytes loops no times.
    std::vector<std::int8_t> seed(size);
    nextBytes(seed.data(), seed.size());
    return seed;
}

}  // namespace platform
