#include "encengine/textengine/Argon2WorkArea.h"

#include <argon2.h>
#include <sys/mman.h>

#include <cstdlib>

namespace encengine {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The region lent to the derivation running on this thread. libargon2 allocates and frees its
// blocks on the thread that calls it, before its lanes start and after they end.
struct Loan {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
};
thread_local Loan loan;

int allocateBlocks(std::uint8_t** memory, std::size_t bytes) {
    if (loan.base != nullptr && bytes <= loan.size) {
        *memory = loan.base;
        return ARGON2_OK;
    }
    *memory = static_cast<std::uint8_t*>(std::malloc(bytes));
    return *memory != nullptr ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void freeBlocks(std::uint8_t* memory, std::size_t) {
    // libargon2 has wiped the blocks by now; the lent region stays mapped.
    if (memory != loan.base) std::free(memory);
}

// Lends the region for one call, on this thread.
class LoanScope {
public:
    LoanScope(std::uint8_t* base, std::size_t size) { loan = {base, size}; }
    ~LoanScope() { loan = {}; }
    LoanScope(const LoanScope&) = delete;
    LoanScope& operator=(const LoanScope&) = delete;
};

}  // namespace

Argon2WorkArea::~Argon2WorkArea() {
    unmap();
}

void Argon2WorkArea::unmap() noexcept {
    if (mapping != nullptr) munmap(mapping, mappingSize);
    mapping = nullptr;
    mappingSize = 0;
    base = nullptr;
    size = 0;
}

bool Argon2WorkArea::mapAtLeast(std::size_t bytes) noexcept {
    unmap();
    const std::size_t wanted = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // One huge page more than needed, so that the region can start on a huge-page boundary.
    void* made = mmap(nullptr, wanted + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (made == MAP_FAILED) return false;
    mapping = made;
    mappingSize = wanted + kHugePage;
    const auto start = (reinterpret_cast<std::uintptr_t>(made) + kHugePage - 1) & ~(kHugePage - 1);
    base = reinterpret_cast<std::uint8_t*>(start);
    size = wanted;
    // Only advice: where the system refuses, the region works on ordinary pages all the same.
#ifdef MADV_HUGEPAGE
    (void)madvise(base, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_DONTDUMP
    (void)madvise(mapping, mappingSize, MADV_DONTDUMP);
#endif
    // Faulted in now, in one call where the kernel has it, else by touching every page.
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    if (madvise(base, size, MADV_POPULATE_WRITE) != 0) {
        for (std::size_t at = 0; at < size; at += 4096)
            static_cast<volatile std::uint8_t*>(base)[at] = 0;
    }
    return true;
}

int Argon2WorkArea::hashId(std::uint32_t passes, std::uint32_t kibibytes, std::uint32_t lanes,
                           const void* password, std::size_t passwordLength, const void* salt,
                           std::size_t saltLength, void* out, std::size_t outLength,
                           bool lend) {
    // The arguments as argon2id_hash_raw passes them on (it checks the lengths against the
    // context's 32-bit fields first, as argon2_ctx cannot).
    if (passwordLength > ARGON2_MAX_PWD_LENGTH) return ARGON2_PWD_TOO_LONG;
    if (saltLength > ARGON2_MAX_SALT_LENGTH) return ARGON2_SALT_TOO_LONG;
    if (outLength > ARGON2_MAX_OUTLEN) return ARGON2_OUTPUT_TOO_LONG;
    if (outLength < ARGON2_MIN_OUTLEN) return ARGON2_OUTPUT_TOO_SHORT;
    argon2_context context{};
    context.out = static_cast<std::uint8_t*>(out);
    context.outlen = static_cast<std::uint32_t>(outLength);
    context.pwd = static_cast<std::uint8_t*>(const_cast<void*>(password));
    context.pwdlen = static_cast<std::uint32_t>(passwordLength);
    context.salt = static_cast<std::uint8_t*>(const_cast<void*>(salt));
    context.saltlen = static_cast<std::uint32_t>(saltLength);
    context.t_cost = passes;
    context.m_cost = kibibytes;
    context.lanes = lanes;
    context.threads = lanes;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;

    std::unique_lock<std::mutex> lent(mutex, std::try_to_lock);
    if (!lend) {
        if (lent.owns_lock()) unmap();
        lent = {};
        return argon2_ctx(&context, Argon2_id);
    }
    const std::size_t bytes = std::size_t{kibibytes} * 1024;
    if (lent.owns_lock() && (size >= bytes || mapAtLeast(bytes))) {
        const LoanScope scope(base, size);
        context.allocate_cbk = allocateBlocks;
        context.free_cbk = freeBlocks;
        return argon2_ctx(&context, Argon2_id);
    }
    return argon2_ctx(&context, Argon2_id);
}

}  // namespace encengine
