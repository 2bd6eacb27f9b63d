/*
 * Replaces, for the whole process, the global operator new and delete, pthread_create, and
 * libargon2's argon2id_hash_raw and argon2_ctx. Each block from operator new gets a Header in
 * front; while a HeapWatch is active, new blocks are linked into a ring under heapMutex.
 * deallocate scans a watched block for secret windows before freeing it, and finish scans the
 * survivors before turning the raw findings into Findings. pthread_create and both Argon2 entries
 * look up the next real definition once, then obey counters and the hold state that the guard
 * classes set.
 */
#include "tests/interposed/Interposers.h"

#include <argon2.h>
#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>

namespace encengine::interposed {

namespace {

// --- the heap ----------------------------------------------------------------------------------

// Every block of operator new has this header in front of it; watched blocks are linked in a
// ring while they live.
struct alignas(16) Header {
    // The size the caller asked for, with 0 kept as 0, so a zero-byte block is never scanned.
    std::size_t size;
    Header* prev;
    Header* next;
    bool watched;
};
// With alignas(16) the header size is a multiple of 16, so header + 1 keeps max_align_t alignment
// for the pointer handed out.
static_assert(sizeof(Header) % alignof(std::max_align_t) == 0);

// The first eight bytes of one window of a secret.
struct WindowKey {
    // The first eight bytes of the window that starts at offset in secrets[secret]; several
    // windows may share one key.
    std::uint64_t key;
    int secret;
    std::size_t offset;
};

// Built once by the HeapWatch constructor and only read afterwards, so scans need no copy of it.
struct WatchState {
    std::vector<Secret> secrets;
    std::vector<WindowKey> keys;  // sorted by key
    // 65536 bits, one per filterSlot value. A clear bit proves that no window starts with that
    // key, so most positions skip the binary search.
    std::uint64_t filter[1024] = {};
};

struct RawFinding {
    int secret;
    std::size_t blockSize;
    std::size_t offset;
    std::size_t length;
    // True when the block was scanned in deallocate, false when finish scanned it.
    bool freed;
};

// A fixed array, so recording a finding inside operator delete allocates nothing.
constexpr std::size_t kMaxFindings = 256;

// Guards the ring, the findings and every scan (so a watch cannot end during one).
std::mutex heapMutex;
// Sentinel of the ring of watched blocks; the ring is empty when ring.next == &ring.
Header ring{0, &ring, &ring, false};
// Non-null only from the HeapWatch constructor until finish exchanges it away.
std::atomic<WatchState*> activeWatch{nullptr};
// Lets deallocate skip heapMutex entirely when no watched block is alive.
std::atomic<std::size_t> watchedBlocks{0};
RawFinding findings[kMaxFindings];
std::size_t findingCount = 0;

std::uint32_t filterSlot(std::uint64_t key) {
    // Multiplicative hash that keeps the top 16 bits, so the slot lies in 0..65535. slot >> 6
    // picks one of the 1024 words, and slot & 63 picks the bit.
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 48);
}

void record(int secret, std::size_t blockSize, std::size_t offset, std::size_t length, bool freed) {
    // Findings past 256 are counted but not stored; finish keeps only the first min(count, 256).
    if (findingCount < kMaxFindings) findings[findingCount] = {secret, blockSize, offset, length, freed};
    ++findingCount;
}

// Called with heapMutex held; allocates nothing.
void scan(const WatchState& watch, const unsigned char* p, std::size_t n, bool freed) {
    // Tries every byte offset that still has eight bytes left, so blocks shorter than 8 bytes
    // never match.
    for (std::size_t i = 0; i + 8 <= n; ++i) {
        std::uint64_t key;
        std::memcpy(&key, p + i, 8);
        const std::uint32_t slot = filterSlot(key);
        if (((watch.filter[slot >> 6] >> (slot & 63)) & 1) == 0) continue;
        // Several windows may share a key, through repeated text or several secrets, so all equal
        // keys are tried in order.
        const auto first = std::lower_bound(
            watch.keys.begin(), watch.keys.end(), key,
            [](const WindowKey& k, std::uint64_t value) { return k.key < value; });
        for (auto it = first; it != watch.keys.end() && it->key == key; ++it) {
            const Secret& secret = watch.secrets[static_cast<std::size_t>(it->secret)];
            const auto* s = reinterpret_cast<const unsigned char*>(secret.bytes.data());
            // The key matched only eight bytes, so the whole window must fit in the block and
            // compare equal.
            if (i + secret.window > n || std::memcmp(p + i, s + it->offset, secret.window) != 0)
                continue;
            std::size_t length = secret.window;
            // Extends the match while both the block and the secret go on. For example, a window
            // of 16 matching at secret offset 0 with 30 equal bytes gives length 30.
            while (i + length < n && it->offset + length < secret.bytes.size() &&
                   p[i + length] == s[it->offset + length])
                ++length;
            record(it->secret, n, i, length, freed);
            // Jumps past the copy so that one copy gives one finding; the -1 offsets the loop's
            // ++i, and break stops trying other keys.
            i += length - 1;
            break;
        }
    }
}

void* allocate(std::size_t size) noexcept {
    // Allocates at least one byte past the header so that new(0) gets a pointer of its own. prev
    // and next stay unset for unwatched blocks.
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + (size == 0 ? 1 : size)));
    if (header == nullptr) return nullptr;
    header->size = size;
    header->watched = false;
    // Cheap check without the lock, then a recheck under it, since finish may clear the watch in
    // between.
    if (activeWatch.load(std::memory_order_acquire) != nullptr) {
        const std::lock_guard<std::mutex> guard(heapMutex);
        if (activeWatch.load(std::memory_order_relaxed) != nullptr) {
            header->watched = true;
            // Appends the block at the ring's tail.
            header->next = &ring;
            header->prev = ring.prev;
            ring.prev->next = header;
            ring.prev = header;
            watchedBlocks.fetch_add(1);
        }
    }
    return header + 1;
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    // The throwing forms turn null into bad_alloc; the nothrow forms return allocate's null as is.
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// Callers hold heapMutex.
void unlink(Header* header) {
    header->prev->next = header->next;
    header->next->prev = header->prev;
    header->watched = false;
    watchedBlocks.fetch_sub(1);
}

void deallocate(void* p) noexcept {
    if (p == nullptr) return;
    Header* header = static_cast<Header*>(p) - 1;
    // Blocks allocated before a watch began are never watched and go straight to free.
    if (watchedBlocks.load() != 0) {
        const std::lock_guard<std::mutex> guard(heapMutex);
        // Checked under the lock because finish may already have scanned and unlinked this block.
        if (header->watched) {
            if (const WatchState* watch = activeWatch.load()) {
                scan(*watch, static_cast<const unsigned char*>(p), header->size, true);
            }
            unlink(header);
        }
    }
    // header is the pointer malloc returned, one Header before p.
    std::free(header);
}

// --- threads -----------------------------------------------------------------------------------

std::atomic<int> failingThreadStarts{0};

// --- Argon2id ----------------------------------------------------------------------------------

enum class Hold { none, armed, held, released };

// argonMutex guards hold; argonChanged is notified on each change of hold.
std::mutex argonMutex;
std::condition_variable argonChanged;
Hold hold = Hold::none;
std::atomic<int> quickArgon2{0};

template <typename Function>
Function nextDefinition(const char* name, const char* library) {
    // Takes the next definition after this one; the Argon2 entries fall back to dlopen of the
    // named library. Aborts when neither finds the name.
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr && library != nullptr) {
        if (void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL)) found = dlsym(handle, name);
    }
    if (found == nullptr) std::abort();
    return reinterpret_cast<Function>(found);
}

}  // namespace

// Builds the index outside the lock, one key per offset where a whole window fits. A 20-byte
// secret with a window of 16 gives offsets 0 to 4; a secret shorter than its window gives none.
HeapWatch::HeapWatch(std::vector<Secret> secrets) {
    auto state = new WatchState{};
    state->secrets = std::move(secrets);
    for (std::size_t s = 0; s < state->secrets.size(); ++s) {
        const Secret& secret = state->secrets[s];
        // Each key reads eight bytes, so a smaller window would read past the window.
        if (secret.window < 8) std::abort();
        for (std::size_t offset = 0; offset + secret.window <= secret.bytes.size(); ++offset) {
            std::uint64_t key;
            std::memcpy(&key, secret.bytes.data() + offset, 8);
            state->keys.push_back({key, static_cast<int>(s), offset});
            const std::uint32_t slot = filterSlot(key);
            state->filter[slot >> 6] |= std::uint64_t{1} << (slot & 63);
        }
    }
    // Sorted so that scan can use lower_bound.
    std::sort(state->keys.begin(), state->keys.end(),
              [](const WindowKey& a, const WindowKey& b) { return a.key < b.key; });
    const std::lock_guard<std::mutex> guard(heapMutex);
    // Only one watch at a time; a second one aborts.
    if (activeWatch.load() != nullptr) std::abort();
    findingCount = 0;
    // The release store pairs with the acquire load in allocate.
    activeWatch.store(state, std::memory_order_release);
}

HeapWatch::~HeapWatch() {
    // Ends whatever watch is active if finish was not called.
    if (activeWatch.load() != nullptr) finish();
}

std::vector<Finding> HeapWatch::finish() {
    WatchState* state;
    std::vector<RawFinding> raw;
    {
        const std::lock_guard<std::mutex> guard(heapMutex);
        // Cleared first, so anything allocated from here on is no longer watched.
        state = activeWatch.exchange(nullptr);
        if (state == nullptr) return {};
        // Every block still in the ring was allocated during the watch and is still alive.
        while (ring.next != &ring) {
            Header* header = ring.next;
            scan(*state, reinterpret_cast<const unsigned char*>(header + 1), header->size, false);
            unlink(header);
        }
        const std::size_t kept = std::min(findingCount, kMaxFindings);
        raw.reserve(kept);  // not watched any more: this allocation is not recorded
        raw.assign(findings, findings + kept);
    }
    std::vector<Finding> out;
    // After the exchange no other thread can reach state, so its names are read without the lock.
    for (const RawFinding& f : raw) {
        out.push_back({state->secrets[static_cast<std::size_t>(f.secret)].name, f.blockSize,
                       f.offset, f.length, f.freed});
    }
    delete state;
    return out;
}

// Each finding gives one line, such as "  30 bytes of X at offset 4 of a live block of 64 bytes".
std::string describe(const std::vector<Finding>& found) {
    std::ostringstream text;
    for (const Finding& f : found) {
        text << "  " << f.length << " bytes of " << f.secret << " at offset " << f.offset
             << " of a " << (f.freed ? "freed" : "live") << " block of " << f.blockSize
             << " bytes\n";
    }
    return text.str();
}

ThreadStartsFail::ThreadStartsFail() {
    // A counter, so nested guards keep thread starts failing until the last one ends.
    failingThreadStarts.fetch_add(1);
}

ThreadStartsFail::~ThreadStartsFail() {
    failingThreadStarts.fetch_sub(1);
}

HeldArgon2::HeldArgon2() {
    const std::lock_guard<std::mutex> guard(argonMutex);
    // Armed: the next Argon2 call to enter heldThenQuick becomes the held one.
    hold = Hold::armed;
}

HeldArgon2::~HeldArgon2() {
    // Wakes a held call before disarming, so a call that arrives later passes.
    release();
    const std::lock_guard<std::mutex> guard(argonMutex);
    hold = Hold::none;
}

void HeldArgon2::waitUntilHeld() {
    std::unique_lock<std::mutex> lock(argonMutex);
    // Returns once the hold leaves armed: it is held, or it was released or reset first.
    argonChanged.wait(lock, [] { return hold != Hold::armed; });
}

void HeldArgon2::release() {
    {
        const std::lock_guard<std::mutex> guard(argonMutex);
        hold = Hold::released;
    }
    argonChanged.notify_all();
}

QuickArgon2::QuickArgon2() {
    quickArgon2.fetch_add(1);
}

QuickArgon2::~QuickArgon2() {
    quickArgon2.fetch_sub(1);
}

}  // namespace encengine::interposed

using namespace encengine::interposed;

// --- the replacements --------------------------------------------------------------------------

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void operator delete(void* p) noexcept {
    // Every delete form ends in deallocate; the size and nothrow arguments are ignored.
    deallocate(p);
}

void operator delete[](void* p) noexcept {
    deallocate(p);
}

void operator delete(void* p, std::size_t) noexcept {
    deallocate(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    deallocate(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    deallocate(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    deallocate(p);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) noexcept {
    using Real = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // Looked up once, on the first call.
    static const Real real = nextDefinition<Real>("pthread_create", nullptr);
    // Fails without starting a thread while any ThreadStartsFail lives.
    if (failingThreadStarts.load() > 0) return EAGAIN;
    return real(thread, attr, start, arg);
}

namespace {

// Set while libargon2's argon2id_hash_raw runs, which may reach argon2_ctx through the same
// interposition: one call is held or answered once.
thread_local bool insideArgon2 = false;

// What both entry points do before the real hash: wait while held, then answer at once when a
// QuickArgon2 lives (true, with the output written).
bool heldThenQuick(const void* pwd, std::size_t pwdlen, const void* salt, std::size_t saltlen,
                   void* hash, std::size_t hashlen) {
    {
        // Only the first caller that finds the hold armed is held. It tells waitUntilHeld, then
        // waits for released or none; every other call passes.
        std::unique_lock<std::mutex> lock(argonMutex);
        if (hold == Hold::armed) {
            hold = Hold::held;
            argonChanged.notify_all();
            argonChanged.wait(lock, [] { return hold == Hold::released || hold == Hold::none; });
        }
    }
    // Without a QuickArgon2 alive, the real hash runs.
    if (quickArgon2.load() == 0) return false;
    // FNV-1a over the password and the salt, spread over the output.
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const auto* part :
         {static_cast<const unsigned char*>(pwd), static_cast<const unsigned char*>(salt)}) {
        const std::size_t n = part == pwd ? pwdlen : saltlen;
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ part[i]) * 0x100000001B3ull;
    }
    auto* out = static_cast<unsigned char*>(hash);
    for (std::size_t i = 0; i < hashlen; ++i) {
        h = (h ^ i) * 0x100000001B3ull;
        out[i] = static_cast<unsigned char>(h >> 56);
    }
    return true;
}

}  // namespace

extern "C" int argon2id_hash_raw(const uint32_t t_cost, const uint32_t m_cost,
                                 const uint32_t parallelism, const void* pwd, const size_t pwdlen,
                                 const void* salt, const size_t saltlen, void* hash,
                                 const size_t hashlen) {
    using Real = int (*)(uint32_t, uint32_t, uint32_t, const void*, size_t, const void*, size_t,
                         void*, size_t);
    static const Real real = nextDefinition<Real>("argon2id_hash_raw", "libargon2.so.1");
    if (heldThenQuick(pwd, pwdlen, salt, saltlen, hash, hashlen)) return ARGON2_OK;
    // Marks the real call so that an argon2_ctx it reaches is neither held nor answered a second
    // time.
    insideArgon2 = true;
    const int rc = real(t_cost, m_cost, parallelism, pwd, pwdlen, salt, saltlen, hash, hashlen);
    insideArgon2 = false;
    return rc;
}

// The engine's derivations call argon2_ctx (to lend libargon2 their memory).
extern "C" int argon2_ctx(argon2_context* context, argon2_type type) {
    using Real = int (*)(argon2_context*, argon2_type);
    static const Real real = nextDefinition<Real>("argon2_ctx", "libargon2.so.1");
    // A call from outside argon2id_hash_raw goes through the hold and the quick answer itself.
    if (!insideArgon2 && heldThenQuick(context->pwd, context->pwdlen, context->salt,
                                       context->saltlen, context->out, context->outlen)) {
        return ARGON2_OK;
    }
    return real(context, type);
}
