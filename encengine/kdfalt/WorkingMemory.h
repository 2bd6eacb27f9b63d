// The large working sets of the memory-hard key derivations (scrypt's table, Argon2's blocks).
//
// A size that overflows, exceeds the machine's physical memory or cannot be allocated gives an
// empty buffer, which the caller turns into its own error: a huge cost parameter is refused
// before the allocator or the kernel's out-of-memory handling get to decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace encengine {

class WorkingMemory final {
public:
    WorkingMemory() noexcept = default;
    // count elements of elementSize bytes; zero-filled when asked (else left as allocated).
    WorkingMemory(std::uint64_t count, std::size_t elementSize, bool zeroed) noexcept;
    WorkingMemory(WorkingMemory&& other) noexcept { swap(other); }
    WorkingMemory& operator=(WorkingMemory&& other) noexcept {
        WorkingMemory(std::move(other)).swap(*this);
        return *this;
    }
    WorkingMemory(const WorkingMemory&) = delete;
    WorkingMemory& operator=(const WorkingMemory&) = delete;
    // Frees without wiping; owners of secrets call wipe first.
    ~WorkingMemory();

    // False when the memory could not be had.
    explicit operator bool() const noexcept { return memory != nullptr; }
    template <typename T>
    T* as() const noexcept {
        return static_cast<T*>(memory);
    }
    std::size_t bytes() const noexcept { return size; }

    // Zero-fills all of it, in a way the optimiser keeps.
    void wipe() noexcept;
    // Wipes when asked, then frees; the buffer is empty afterwards.
    void release(bool wipeFirst) noexcept;

    // The machine's physical memory in bytes (the bound for one working set).
    static std::uint64_t physicalMemory() noexcept;

private:
    void swap(WorkingMemory& other) noexcept {
        std::swap(memory, other.memory);
        std::swap(size, other.size);
    }

    void* memory = nullptr;
    std::size_t size = 0;
};

}  // namespace encengine
