#include "encengine/foundation/Blake2bCore.h"

#include <bit>
#include <cstring>

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/Types.h"

namespace encengine {

namespace {

// RFC 7693, 3.1: the mixing function G.
[[gnu::always_inline]] inline void G(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c,
                                     std::uint64_t& d, std::uint64_t x, std::uint64_t y) {
    a = a + b + x;
    d = std::rotr(d ^ a, 32);
    c = c + d;
    b = std::rotr(b ^ c, 24);
    a = a + b + y;
    d = std::rotr(d ^ a, 16);
    c = c + d;
    b = std::rotr(b ^ c, 63);
}

// RFC 7693, 3.2: F. Every loop is unrolled, so the working vector stays in registers and the
// schedule's message indices are constants.
[[gnu::always_inline]] inline void compressBody(std::uint64_t* h, const std::uint8_t* block,
                                                const std::uint64_t* t, const std::uint64_t* f) {
    std::uint64_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = Pack::loadLE64(block + 8 * i);
    std::uint64_t v[16];
    for (int i = 0; i < 8; ++i) {
        v[i] = h[i];
        v[i + 8] = Blake2bCore::IV[static_cast<std::size_t>(i)];
    }
    v[12] ^= t[0];
    v[13] ^= t[1];
    v[14] ^= f[0];
    v[15] ^= f[1];
#pragma GCC unroll 12
    for (int r = 0; r < Blake2bCore::ROUNDS; ++r) {
        const auto& s = Blake2bCore::SIGMA[static_cast<std::size_t>(r)];
        G(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
        G(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
        G(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
        G(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
        G(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
        G(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
        G(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
        G(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
    }
    for (int i = 0; i < 8; ++i) h[i] ^= v[i] ^ v[i + 8];
}

void compressPortable(std::uint64_t* h, std::uint64_t* t, const std::uint64_t* f,
                      const std::uint8_t* in, std::size_t blocks, bool count) {
    for (; blocks != 0; --blocks, in += Blake2bCore::BLOCK_BYTES) {
        if (count && (t[0] += Blake2bCore::BLOCK_BYTES) < Blake2bCore::BLOCK_BYTES) ++t[1];
        compressBody(h, in, t, f);
    }
}

#if defined(__x86_64__)
[[gnu::target("bmi,bmi2")]] void compressBmi2(std::uint64_t* h, std::uint64_t* t,
                                              const std::uint64_t* f, const std::uint8_t* in,
                                              std::size_t blocks, bool count) {
    for (; blocks != 0; --blocks, in += Blake2bCore::BLOCK_BYTES) {
        if (count && (t[0] += Blake2bCore::BLOCK_BYTES) < Blake2bCore::BLOCK_BYTES) ++t[1];
        compressBody(h, in, t, f);
    }
}
#endif

using CompressFunction = void (*)(std::uint64_t*, std::uint64_t*, const std::uint64_t*,
                                  const std::uint8_t*, std::size_t, bool);

CompressFunction selectCompress() {
#if defined(__x86_64__)
    if (CpuFeatures::get().bmi2) return compressBmi2;
#endif
    return compressPortable;
}

CompressFunction compressFunction() {
    static const CompressFunction selected = selectCompress();
    return selected;
}

}  // namespace

std::array<std::uint8_t, Blake2bCore::PARAMETER_BLOCK_BYTES> Blake2bCore::parameterBlock(
    int digestLength, int keyLength, const std::uint8_t* salt,
    const std::uint8_t* personalization) {
    std::array<std::uint8_t, PARAMETER_BLOCK_BYTES> block{};
    block[0] = static_cast<std::uint8_t>(digestLength);
    block[1] = static_cast<std::uint8_t>(keyLength);
    block[2] = 1;  // fanout
    block[3] = 1;  // depth
    if (salt != nullptr) std::memcpy(block.data() + 32, salt, SALT_BYTES);
    if (personalization != nullptr) std::memcpy(block.data() + 48, personalization, PERSONALIZATION_BYTES);
    return block;
}

void Blake2bCore::initialize(const std::uint8_t* parameterBlock) {
    for (std::size_t i = 0; i < 8; ++i) h[i] = IV[i] ^ Pack::loadLE64(parameterBlock + 8 * i);
    t = {0, 0};
    f = {0, 0};
}

void Blake2bCore::compress(const std::uint8_t* block) {
    compressFunction()(h.data(), t.data(), f.data(), block, 1, false);
}

void Blake2bCore::compressBlocks(const std::uint8_t* in, std::size_t blocks) {
    compressFunction()(h.data(), t.data(), f.data(), in, blocks, true);
}

void Blake2bCore::writeOutput(std::uint8_t* out, int length) const {
    std::uint8_t bytes[MAX_DIGEST_BYTES];
    for (std::size_t i = 0; i < 8; ++i) Pack::storeLE64(h[i], bytes + 8 * i);
    std::memcpy(out, bytes, static_cast<std::size_t>(length));
    secureWipe(bytes, sizeof bytes);
}

void Blake2bCore::wipe() noexcept {
    secureWipe(h.data(), sizeof h);
    secureWipe(t.data(), sizeof t);
    secureWipe(f.data(), sizeof f);
}

}  // namespace encengine
