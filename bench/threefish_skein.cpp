// Threefish and Skein beside Botan 2, measured in the same run:
//   Threefish-512 blocks, one block per call (64 KiB);
//   Skein-512-512 over 1 MiB, and the latency of Skein-1024-1024 for a 64-byte message;
//   EAX over Threefish-1024 with a 32-byte tag (the catalogue's cipher) and over Threefish-512,
//   1 MiB, each message keyed afresh. Botan has Threefish and Skein only with 512-bit state.
// After the runs, each pair's ratio ours/peer is printed (medians when repetitions are asked for).
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include "bench/BenchData.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/ciphers/threefish/SkeinDigest.h"
#include "encengine/ciphers/threefish/ThreefishEngine.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/TweakableBlockCipherParameters.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/aead.h>
#include <botan/block_cipher.h>
#include <botan/hash.h>
#endif

using namespace encengine;

namespace {

using bench::randomBytes;

constexpr int kBlocksBytes = 64 * 1024;
constexpr int kMiB = 1 << 20;

void eaxThreefish(benchmark::State& state, int bits, int macBits) {
    // The same randomBytes arguments as BM_EAX_Threefish512_1MiB_Botan, so both sides get the same
    // message, key and nonce sizes.
    const ByteArray message = randomBytes(kMiB, 3);
    // Output room is the message plus macBits/8 tag bytes: 1048576 + 32 for a 256-bit tag.
    ByteArray out(static_cast<std::size_t>(kMiB + macBits / 8));
    EAXBlockCipher eax(std::make_shared<ThreefishEngine>(bits));
    // The key is bits/8 bytes, 128 for Threefish-1024 and 64 for Threefish-512.
    const auto key =
        std::make_shared<KeyParameter>(randomBytes(static_cast<std::size_t>(bits / 8), 1));
    const auto nonce = std::make_shared<ByteArray>(randomBytes(16, 2));
    for (auto _ : state) {
        // init runs inside the timed loop, so each message pays for its own key setup, as set_key
        // and start do in the Botan run.
        eax.init(true, std::make_shared<AEADParameters>(key, macBits, nonce));
        // processBytes returns how many bytes it wrote, and doFinal continues at that offset with
        // the rest of the output and the tag.
        const int n = eax.processBytes(message, 0, kMiB, out, 0);
        eax.doFinal(out, n);
        benchmark::DoNotOptimize(out.data());
    }
    // Only the message counts as processed; the tag bytes are left out of the throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
}

void skeinMiB(benchmark::State& state, int bits) {
    SkeinDigest digest(bits, bits);
    const ByteArray message = randomBytes(kMiB, 5);
    // The digest takes bits/8 bytes: 64 for 512, 128 for 1024.
    ByteArray out(static_cast<std::size_t>(bits / 8));
    for (auto _ : state) {
        digest.update(message, 0, kMiB);
        digest.doFinal(out, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
}

}  // namespace

static void BM_Threefish512_Blocks_Ours(benchmark::State& state) {
    ThreefishEngine engine(512);
    // A 64-byte key and a 16-byte tweak, with the same randomBytes arguments the Botan peer gets.
    engine.init(true, std::make_shared<TweakableBlockCipherParameters>(
                          std::make_shared<KeyParameter>(randomBytes(64, 1)), randomBytes(16, 2)));
    ByteArray data = randomBytes(kBlocksBytes, 4);
    for (auto _ : state) {
        for (int off = 0; off < kBlocksBytes; off += 64)
            engine.processBlock(data, off, data, off);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlocksBytes);
}
BENCHMARK(BM_Threefish512_Blocks_Ours);

static void BM_Skein512_1MiB_Ours(benchmark::State& s) {
    skeinMiB(s, 512);
}
static void BM_Skein1024_1MiB_Ours(benchmark::State& s) {
    skeinMiB(s, 1024);
}
BENCHMARK(BM_Skein512_1MiB_Ours);
// Skein-1024 has no Botan counterpart registered here.
BENCHMARK(BM_Skein1024_1MiB_Ours);

// No byte count is set, so the report gives the time per 64-byte message with its 128-byte digest.
static void BM_Skein1024_64B_Latency_Ours(benchmark::State& state) {
    SkeinDigest digest(1024, 1024);
    const ByteArray message = randomBytes(64, 6);
    ByteArray out(128);
    for (auto _ : state) {
        digest.update(message, 0, 64);
        digest.doFinal(out, 0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Skein1024_64B_Latency_Ours);

static void BM_EAX_Threefish1024_1MiB_Ours(benchmark::State& s) {
    // A 256-bit tag is 32 bytes, matching the EAX(32) of the Botan run.
    eaxThreefish(s, 1024, 256);
}
static void BM_EAX_Threefish512_1MiB_Ours(benchmark::State& s) {
    eaxThreefish(s, 512, 256);
}
BENCHMARK(BM_EAX_Threefish1024_1MiB_Ours);
BENCHMARK(BM_EAX_Threefish512_1MiB_Ours);

#ifdef ENCENGINE_HAVE_BOTAN
static void BM_Threefish512_Blocks_Botan(benchmark::State& state) {
    auto cipher = Botan::BlockCipher::create_or_throw("Threefish-512");
    const ByteArray key = randomBytes(64, 1), tweak = randomBytes(16, 2);
    cipher->set_key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    // The dynamic_cast to a reference throws std::bad_cast if the created cipher is not tweakable,
    // instead of running without the tweak.
    dynamic_cast<Botan::Tweakable_Block_Cipher&>(*cipher).set_tweak(
        reinterpret_cast<const std::uint8_t*>(tweak.data()), tweak.size());
    ByteArray data = randomBytes(kBlocksBytes, 4);
    auto* d = reinterpret_cast<std::uint8_t*>(data.data());
    for (auto _ : state) {
        for (int off = 0; off < kBlocksBytes; off += 64)
            cipher->encrypt(d + off);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlocksBytes);
}
BENCHMARK(BM_Threefish512_Blocks_Botan);

static void BM_Skein512_1MiB_Botan(benchmark::State& state) {
    auto hash = Botan::HashFunction::create_or_throw("Skein-512(512)");
    const ByteArray message = randomBytes(kMiB, 5);
    std::uint8_t out[64];
    for (auto _ : state) {
        hash->update(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
        hash->final(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
}
BENCHMARK(BM_Skein512_1MiB_Botan);

static void BM_EAX_Threefish512_1MiB_Botan(benchmark::State& state) {
    const ByteArray message = randomBytes(kMiB, 3);
    const ByteArray key = randomBytes(64, 1), nonce = randomBytes(16, 2);
    const auto* m = reinterpret_cast<const std::uint8_t*>(message.data());
    auto eax = Botan::AEAD_Mode::create_or_throw("Threefish-512/EAX(32)", Botan::ENCRYPTION);
    Botan::secure_vector<std::uint8_t> buf;
    // Room for the message plus the 32-byte tag that finish appends, so the buffer need not grow
    // inside the loop.
    buf.reserve(kMiB + 32);
    for (auto _ : state) {
        eax->set_key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
        eax->start(reinterpret_cast<const std::uint8_t*>(nonce.data()), nonce.size());
        // finish encrypts buf in place, so the plaintext is copied back into it before each
        // message.
        buf.assign(m, m + kMiB);
        eax->finish(buf);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
}
BENCHMARK(BM_EAX_Threefish512_1MiB_Botan);
#endif

int main(int argc, char** argv) {
    // Pairs names ending _Ours with those ending _Botan and compares real time; only the
    // Threefish512_Blocks, Skein512_1MiB and EAX_Threefish512_1MiB stems occur with both endings.
    encengine::bench::RatioReporter reporter({"_Ours"}, {"_Botan"},
                                             encengine::bench::RatioReporter::Clock::real,
                                             "ratio ours/Botan (time; below 1: ours is faster)");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
