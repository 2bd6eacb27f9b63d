#include "encengine/foundation/DigestRandomGenerator.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

DigestRandomGenerator::DigestRandomGenerator(DigestPtr digest)
    : digest(digest ? std::move(digest) : throw NullReferenceError("digest is null")),
      state(static_cast<std::size_t>(this->digest->getDigestSize())),
      seed(static_cast<std::size_t>(this->digest->getDigestSize())) {}

DigestRandomGenerator::~DigestRandomGenerator() {
    secureWipe(state);
    secureWipe(seed);
}

void DigestRandomGenerator::addSeedMaterial(const ByteArray& inSeed) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    digestUpdate(inSeed);
    digestUpdate(seed);
    digestDoFinal(seed);
}

void DigestRandomGenerator::addSeedMaterial(std::int64_t rSeed) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    digestAddCounter(rSeed);
    digestUpdate(seed);
    digestDoFinal(seed);
}

void DigestRandomGenerator::nextBytes(ByteArray& bytes) {
    nextBytes(bytes, 0, static_cast<int>(bytes.size()));
}

void DigestRandomGenerator::nextBytes(ByteArray& bytes, int start, int len) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    checkRange(bytes, start, len);
    if (len > 0 && state.empty()) {
        throw IndexError("a digest of no output bytes generates no bytes");
    }
    generateState();
    std::size_t pos = static_cast<std::size_t>(start);
    std::size_t left = static_cast<std::size_t>(len);
    for (;;) {
        const std::size_t take = std::min(left, state.size());
        std::copy_n(state.begin(), take, bytes.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += take;
        left -= take;
        if (left == 0) break;
        generateState();
    }
}

void DigestRandomGenerator::cycleSeed() {
    digestUpdate(seed);
    digestAddCounter(seedCounter++);
    digestDoFinal(seed);
}

void DigestRandomGenerator::generateState() {
    digestAddCounter(stateCounter++);
    digestUpdate(state);
    digestUpdate(seed);
    digestDoFinal(state);
    if (stateCounter % CYCLE_COUNT == 0) cycleSeed();
}

void DigestRandomGenerator::digestAddCounter(std::int64_t seedVal) {
    const auto v = static_cast<std::uint64_t>(seedVal);
    for (int i = 0; i < 8; ++i) digest->update(static_cast<std::int8_t>(v >> (8 * i)));
}

void DigestRandomGenerator::digestUpdate(const ByteArray& inSeed) {
    digest->update(inSeed, 0, static_cast<int>(inSeed.size()));
}

void DigestRandomGenerator::digestDoFinal(ByteArray& result) { digest->doFinal(result, 0); }

}  // namespace encengine
