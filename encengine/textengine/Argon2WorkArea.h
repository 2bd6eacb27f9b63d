// Argon2id's memory, kept by a session between its derivations.
//
// libargon2 allocates its blocks afresh for every hash (30 MiB with the text engine's costs) and
// frees them after. Fresh memory costs a page fault per 4 KiB page at its first touch, several
// microseconds each on a virtual machine, and the lanes then fill their blocks through a TLB of
// 4 KiB entries. The work area maps one region at its first use, backed by transparent huge pages
// where the system has them, faults it in once and lends it to every later derivation through
// libargon2's allocation callbacks.
//
// libargon2 wipes its blocks before it hands them back (it clears its internal memory on every
// way out of a hash), so the region holds zeros between derivations; it is left out of core
// dumps and unmapped with the area. A derivation that finds the area lent to another thread,
// or that asks for more memory than any derivation before it, runs on libargon2's own
// allocation (the region grows to the larger size first when it is free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace encengine {

class Argon2WorkArea {
public:
    Argon2WorkArea() = default;
    ~Argon2WorkArea();
    Argon2WorkArea(const Argon2WorkArea&) = delete;
    Argon2WorkArea& operator=(const Argon2WorkArea&) = delete;

    // Argon2id, version 1.3, as libargon2's argon2id_hash_raw computes it (the same output for
    // the same arguments), on this area's memory when `lend` is set and the area is free.
    // Without `lend` the region is unmapped first (when no derivation holds it) and the hash
    // runs on libargon2's own allocation: a large text operation then has the memory it had
    // without the area, whose freed blocks the allocator hands on to the text's buffers.
    // Returns libargon2's code.
    int hashId(std::uint32_t passes, std::uint32_t kibibytes, std::uint32_t lanes,
               const void* password, std::size_t passwordLength, const void* salt,
               std::size_t saltLength, void* out, std::size_t outLength, bool lend = true);

    // The region's bytes (null before the first use): for checks that it holds zeros.
    const std::uint8_t* region() const noexcept { return base; }
    std::size_t regionSize() const noexcept { return size; }

private:
    // Maps a region of at least `bytes` (mutex held); false when the system refuses.
    bool mapAtLeast(std::size_t bytes) noexcept;
    void unmap() noexcept;

    std::mutex mutex;
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    // The mapping as made, around the aligned region.
    void* mapping = nullptr;
    std::size_t mappingSize = 0;
};

}  // namespace encengine
