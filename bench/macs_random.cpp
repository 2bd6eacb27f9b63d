// HMAC, the key-derivation generators and the random generators:
//   HMAC-SHA3-512 tags of 64-byte messages under one key (per second), beside Botan 2's
//   HMAC(SHA-3(512)); HKDF over SHA3-512 as the engine runs it per message (extract, then
//   80 bytes of key and nonce), beside Botan's HKDF(SHA-3(512)); PBKDF2-HMAC-SHA-256 with 10000
//   iterations for a 32-byte key, beside Botan's PBKDF2(SHA-256);
//   ThreadedSeedGenerator::generateSeed(64, true) latency (no peer);
//   DigestRandomGenerator over BLAKE2b-512 read 512 bytes a call, as the steganography key
//   stream reads it (no peer: the generator is this engine's own construction).
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/DigestRandomGenerator.h"
#include "encengine/foundation/HKDFBytesGenerator.h"
#include "encengine/foundation/HKDFParameters.h"
#include "encengine/foundation/HMac.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/PKCS5S2ParametersGenerator.h"
#include "encengine/foundation/SHA256Digest.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/ThreadedSeedGenerator.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/kdf.h>
#include <botan/mac.h>
#include <botan/pwdhash.h>
#endif

using namespace encengine;

namespace {

// Fixed inputs; their values do not change the work done.
ByteArray filled(std::size_t n, int start) {
    // Each byte is start + 37·i cut to 8 bits, so values wrap: with start 1, byte 4 is 149, which
    // the int8_t cast turns into -107.
    ByteArray d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::int8_t>(start + 37 * static_cast<int>(i));
    return d;
}

// kKey does four jobs: the HMAC key, the HKDF input key material, the PBKDF2 password and the seed
// of the digest generator. All of these namespace constants are built before main runs any
// benchmark.
const ByteArray kKey = filled(64, 1);
const ByteArray kMessage = filled(64, 2);
const ByteArray kSalt = filled(32, 3);
const ByteArray kInfo = filled(17, 4);
// 80 bytes is more than SHA3-512's 64-byte output, so each HKDF expand needs two output blocks.
constexpr int KDF_OUTPUT = 80;
constexpr int PBKDF2_ITERATIONS = 10000;

// Botan takes uint8_t pointers, while ByteArray holds int8_t, so the pointer is reinterpreted
// without copying.
const std::uint8_t* raw(const ByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// The key is set once outside the loop, so each iteration times only the update and doFinal for
// one 64-byte message. One item is counted per tag.
void BM_HMAC_SHA3_512_Ours(benchmark::State& state) {
    HMac mac(std::make_shared<SHA3Digest>(512));
    mac.init(std::make_shared<KeyParameter>(kKey));
    ByteArray tag(64);
    for (auto _ : state) {
        mac.update(kMessage, 0, static_cast<int>(kMessage.size()));
        mac.doFinal(tag, 0);
        benchmark::DoNotOptimize(tag.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// init runs inside the loop, so every iteration pays for a new extract step followed by the
// 80-byte expand. The Botan kdf call below does the same work per call.
void BM_HKDF_SHA3_512_Ours(benchmark::State& state) {
    HKDFBytesGenerator hkdf(std::make_shared<SHA3Digest>(512));
    ByteArray out(KDF_OUTPUT);
    for (auto _ : state) {
        hkdf.init(std::make_shared<HKDFParameters>(kKey, kSalt, kInfo));
        hkdf.generateBytes(out, 0, KDF_OUTPUT);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The password, salt and iteration count are set once. Each iteration then derives one full key
// with 10000 HMAC-SHA-256 rounds per output block, and 256 asks for the 32-byte key that the Botan
// run derives.
void BM_PBKDF2_SHA256_Ours(benchmark::State& state) {
    PKCS5S2ParametersGenerator pbkdf2(std::make_shared<SHA256Digest>());
    pbkdf2.init(std::make_shared<ByteArray>(kKey), std::make_shared<ByteArray>(kSalt),
                PBKDF2_ITERATIONS);
    for (auto _ : state)
        benchmark::DoNotOptimize(pbkdf2.generateDerivedMacParameters(256));
    state.SetItemsProcessed(state.iterations());
}

// No item or byte count is set, so only the time per 64-byte seed is reported.
void BM_SeedGenerator_64_Fast(benchmark::State& state) {
    ThreadedSeedGenerator generator;
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.generateSeed(64, true));
}

// The generator is seeded once, and each nextBytes call fills the whole 512-byte buffer, so 1000
// iterations report 512000 bytes.
void BM_DigestRandom_BLAKE2b_512(benchmark::State& state) {
    DigestRandomGenerator generator(std::make_shared<Blake2bDigest>());
    generator.addSeedMaterial(kKey);
    ByteArray buffer(512);
    for (auto _ : state) {
        generator.nextBytes(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 512);
}

#ifdef ENCENGINE_HAVE_BOTAN
// create_or_throw throws if this Botan build lacks the algorithm, which ends the run instead of
// timing nothing.
void BM_HMAC_SHA3_512_Botan(benchmark::State& state) {
    auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-3(512))");
    mac->set_key(raw(kKey), kKey.size());
    std::vector<std::uint8_t> tag(64);
    for (auto _ : state) {
        mac->update(raw(kMessage), kMessage.size());
        mac->final(tag.data());
        benchmark::DoNotOptimize(tag.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HKDF_SHA3_512_Botan(benchmark::State& state) {
    auto hkdf = Botan::KDF::create_or_throw("HKDF(SHA-3(512))");
    std::vector<std::uint8_t> out(KDF_OUTPUT);
    for (auto _ : state) {
        hkdf->kdf(out.data(), out.size(), raw(kKey), kKey.size(), raw(kSalt), kSalt.size(),
                  raw(kInfo), kInfo.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Botan takes the password as characters, so the key bytes are copied into a string once, outside
// the loop.
void BM_PBKDF2_SHA256_Botan(benchmark::State& state) {
    auto family = Botan::PasswordHashFamily::create_or_throw("PBKDF2(SHA-256)");
    auto pbkdf2 = family->from_params(PBKDF2_ITERATIONS);
    std::vector<std::uint8_t> out(32);
    const std::string password(kKey.begin(), kKey.end());
    for (auto _ : state) {
        pbkdf2->derive_key(out.data(), out.size(), password.data(), password.size(), raw(kSalt),
                           kSalt.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
#endif

}  // namespace

// The PBKDF2 runs take milliseconds, so they report in that unit. The seed generator uses
// wall-clock time, so any time the call spends waiting is counted.
BENCHMARK(BM_HMAC_SHA3_512_Ours);
BENCHMARK(BM_HKDF_SHA3_512_Ours);
BENCHMARK(BM_PBKDF2_SHA256_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeedGenerator_64_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DigestRandom_BLAKE2b_512);
#ifdef ENCENGINE_HAVE_BOTAN
BENCHMARK(BM_HMAC_SHA3_512_Botan);
BENCHMARK(BM_HKDF_SHA3_512_Botan);
BENCHMARK(BM_PBKDF2_SHA256_Botan)->Unit(benchmark::kMillisecond);
#endif

// The reporter pairs each benchmark with the suffix _Ours against the one with the suffix _Botan,
// for example BM_HKDF_SHA3_512_Ours against BM_HKDF_SHA3_512_Botan, and compares them by real
// time.
int main(int argc, char** argv) {
    encengine::bench::RatioReporter reporter({"_Ours"}, {"_Botan"},
                                             encengine::bench::RatioReporter::Clock::real,
                                             "ratio ours/Botan (time; below 1: ours is faster)");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
