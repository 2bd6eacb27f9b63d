// AES and EAX beside Botan 2, measured in the same run:
//   EAX-AES-256 encryption (and decryption with the tag check, "EAXOpen") of 1 KiB and 1 MiB
//   messages, each message keyed afresh (key schedule, CMAC subkeys and the nonce's OMAC
//   included), as the engine treats every text;
//   raw AES-256 blocks, one block per call; and the AES-256 counter mode over 1 MiB; and, as
//   EAX's floor, the CBC-MAC chain over as many blocks as each message has.
// After the runs, each pair's ratio ours/peer is printed (medians when repetitions are asked
// for). The "Tables" rows run with the AES instructions forbidden.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/BenchData.h"
#include "bench/RatioReporter.h"
#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/aead.h>
#include <botan/block_cipher.h>
#include <botan/stream_cipher.h>
#endif

using namespace encengine;

namespace {

using bench::randomBytes;

// Fixed seeds give our runs and Botan's the same key, nonce and messages: 32 key bytes select
// AES-256, and the 16-byte nonce also serves as the counter mode's IV.
const ByteArray kKey = randomBytes(32, 1);
const ByteArray kNonce = randomBytes(16, 2);

void eaxOurs(benchmark::State& state, bool hardware) {
    // The switch is static, so it holds for the whole process; it is set back to true after the
    // loop so that the next benchmark does not inherit the table path.
    AESFastEngine::setHardwareEnabled(hardware);
    const auto size = static_cast<std::size_t>(state.range(0));
    const ByteArray message = randomBytes(size, 3);
    // Room for the ciphertext and the 16-byte tag (the 128 bits passed to AEADParameters): for a
    // 1024-byte message, 1040 bytes.
    ByteArray out(size + 16);
    EAXBlockCipher eax(std::make_shared<AESFastEngine>());
    // The key and nonce objects are built once outside the loop, so only init and the
    // AEADParameters wrapper are paid per message.
    const auto key = std::make_shared<KeyParameter>(kKey);
    const auto nonce = std::make_shared<ByteArray>(kNonce);
    for (auto _ : state) {
        eax.init(true, std::make_shared<AEADParameters>(key, 128, nonce));
        // processBytes returns how many bytes it wrote; doFinal writes the rest and the tag from
        // that offset.
        const int n = eax.processBytes(message, 0, static_cast<int>(size), out, 0);
        eax.doFinal(out, n);
        benchmark::DoNotOptimize(out.data());
    }
    AESFastEngine::setHardwareEnabled(true);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Never sets the hardware switch; it runs as the previous benchmark left it, and each switching
// helper leaves it on.
void eaxOpenOurs(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    ByteArray sealed(size + 16);
    EAXBlockCipher eax(std::make_shared<AESFastEngine>());
    const auto key = std::make_shared<KeyParameter>(kKey);
    const auto nonce = std::make_shared<ByteArray>(kNonce);
    eax.init(true, std::make_shared<AEADParameters>(key, 128, nonce));
    // Seed 3 gives the same message that eaxOurs and Botan encrypt; it is sealed once here, so the
    // loop measures only opening.
    const ByteArray message = randomBytes(size, 3);
    eax.doFinal(sealed, eax.processBytes(message, 0, static_cast<int>(size), sealed, 0));
    ByteArray out(size);
    for (auto _ : state) {
        eax.init(false, std::make_shared<AEADParameters>(key, 128, nonce));
        // The whole sealed buffer goes in, tag included, so decryption consumes size + 16 bytes
        // and yields size bytes into out.
        const int n = eax.processBytes(sealed, 0, static_cast<int>(sealed.size()), out, 0);
        eax.doFinal(out, n);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts message bytes, not the tag, matching Botan's count so the rates compare.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void blocksOurs(benchmark::State& state, bool hardware) {
    AESFastEngine::setHardwareEnabled(hardware);
    AESFastEngine engine;
    engine.init(true, std::make_shared<KeyParameter>(kKey));
    ByteArray data = randomBytes(1024, 4);
    for (auto _ : state) {
        // 64 separate 16-byte calls per iteration, encrypted in place; the data changes each pass,
        // but the work per block does not.
        for (int off = 0; off < 1024; off += 16)
            engine.processBlock(data, off, data, off);
        benchmark::DoNotOptimize(data.data());
    }
    AESFastEngine::setHardwareEnabled(true);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}

void ctrOurs(benchmark::State& state, bool hardware) {
    AESFastEngine::setHardwareEnabled(hardware);
    SICBlockCipher ctr(std::make_shared<AESFastEngine>());
    // Key and IV are set once; the counter is never reset, so it keeps advancing across
    // iterations.
    ctr.init(true,
             std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(kKey), kNonce));
    // 1 << 20 = 1048576 bytes, ciphered in place each iteration.
    ByteArray data = randomBytes(1 << 20, 5);
    for (auto _ : state) {
        ctr.processBytes(data, 0, static_cast<int>(data.size()), data, 0);
        benchmark::DoNotOptimize(data.data());
    }
    AESFastEngine::setHardwareEnabled(true);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

// The floor of EAX: its CMAC over the message is one serial chain of block encryptions, which
// the counter mode runs beside. The same number of chained blocks alone, on a key scheduled once.
void chainOurs(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const ByteArray message = randomBytes(size, 3);
    AESFastEngine engine;
    engine.init(true, std::make_shared<KeyParameter>(kKey));
    ByteArray chain(16);
    for (auto _ : state) {
        // size / 16 chained blocks: 64 for 1024 bytes, 65536 for 1 MiB. The chain starts as 16
        // zero bytes and is not reset between iterations.
        engine.cbcMacBlocks(chain.data(), message.data(), size / 16);
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// The "_Chain" suffix is a peer marker in main, so "BM_EAX_AES256_Ours/1024" pairs with
// "BM_EAX_AES256_Chain/1024".
static void BM_EAX_AES256_Chain(benchmark::State& s) {
    chainOurs(s);
}
BENCHMARK(BM_EAX_AES256_Chain)->Arg(1024)->Arg(1 << 20);

static void BM_EAX_AES256_Ours(benchmark::State& s) {
    eaxOurs(s, true);
}
static void BM_EAX_AES256_Tables(benchmark::State& s) {
    eaxOurs(s, false);
}
static void BM_EAXOpen_AES256_Ours(benchmark::State& s) {
    eaxOpenOurs(s);
}
static void BM_AES256_Blocks_Ours(benchmark::State& s) {
    blocksOurs(s, true);
}
static void BM_AES256_Blocks_Tables(benchmark::State& s) {
    blocksOurs(s, false);
}
static void BM_CTR_AES256_Ours(benchmark::State& s) {
    ctrOurs(s, true);
}
static void BM_CTR_AES256_Tables(benchmark::State& s) {
    ctrOurs(s, false);
}
// The Arg values become part of each run name ("/1024", "/1048576"), and they must match the Botan
// and chain registrations for the reporter to pair the runs.
BENCHMARK(BM_EAX_AES256_Ours)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_EAX_AES256_Tables)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_EAXOpen_AES256_Ours)->Arg(1024)->Arg(1 << 20);
// No Arg here: the block and counter benchmarks fix their sizes inside, at 1024 bytes and 1 MiB.
BENCHMARK(BM_AES256_Blocks_Ours);
BENCHMARK(BM_AES256_Blocks_Tables);
BENCHMARK(BM_CTR_AES256_Ours);
BENCHMARK(BM_CTR_AES256_Tables);

#ifdef ENCENGINE_HAVE_BOTAN
// Without Botan these functions are not built, so the reporter finds no "_Botan" names and prints
// only the ratios against "_Chain".
static void BM_EAX_AES256_Botan(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const ByteArray message = randomBytes(size, 3);
    const auto* m = reinterpret_cast<const std::uint8_t*>(message.data());
    auto eax = Botan::AEAD_Mode::create_or_throw("AES-256/EAX", Botan::ENCRYPTION);
    const auto* key = reinterpret_cast<const std::uint8_t*>(kKey.data());
    const auto* nonce = reinterpret_cast<const std::uint8_t*>(kNonce.data());
    Botan::secure_vector<std::uint8_t> buf;
    // Reserving size + 16 up front keeps reallocation out of the loop when finish appends the tag.
    buf.reserve(size + 16);
    for (auto _ : state) {
        // Key and nonce are set on every iteration, mirroring our per-message init.
        eax->set_key(key, kKey.size());
        eax->start(nonce, kNonce.size());
        // finish encrypts buf in place and appends the tag, so the plaintext is copied in afresh
        // each time.
        buf.assign(m, m + size);
        eax->finish(buf);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EAX_AES256_Botan)->Arg(1024)->Arg(1 << 20);

static void BM_EAXOpen_AES256_Botan(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const ByteArray message = randomBytes(size, 3);
    const auto* key = reinterpret_cast<const std::uint8_t*>(kKey.data());
    const auto* nonce = reinterpret_cast<const std::uint8_t*>(kNonce.data());
    auto enc = Botan::AEAD_Mode::create_or_throw("AES-256/EAX", Botan::ENCRYPTION);
    enc->set_key(key, kKey.size());
    enc->start(nonce, kNonce.size());
    const auto* m = reinterpret_cast<const std::uint8_t*>(message.data());
    Botan::secure_vector<std::uint8_t> sealed(m, m + size);
    // Sealed once with a separate encryptor; only the decryptor runs in the loop.
    enc->finish(sealed);
    auto dec = Botan::AEAD_Mode::create_or_throw("AES-256/EAX", Botan::DECRYPTION);
    Botan::secure_vector<std::uint8_t> buf;
    buf.reserve(sealed.size());
    for (auto _ : state) {
        dec->set_key(key, kKey.size());
        dec->start(nonce, kNonce.size());
        // finish replaces buf with the plaintext and drops the tag, so the sealed bytes are copied
        // in again before each opening.
        buf.assign(sealed.begin(), sealed.end());
        dec->finish(buf);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EAXOpen_AES256_Botan)->Arg(1024)->Arg(1 << 20);

static void BM_AES256_Blocks_Botan(benchmark::State& state) {
    auto aes = Botan::BlockCipher::create_or_throw("AES-256");
    aes->set_key(reinterpret_cast<const std::uint8_t*>(kKey.data()), kKey.size());
    ByteArray data = randomBytes(1024, 4);
    auto* d = reinterpret_cast<std::uint8_t*>(data.data());
    for (auto _ : state) {
        for (int off = 0; off < 1024; off += 16)
            aes->encrypt(d + off);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_AES256_Blocks_Botan);

static void BM_CTR_AES256_Botan(benchmark::State& state) {
    auto ctr = Botan::StreamCipher::create_or_throw("CTR(AES-256)");
    ctr->set_key(reinterpret_cast<const std::uint8_t*>(kKey.data()), kKey.size());
    ctr->set_iv(reinterpret_cast<const std::uint8_t*>(kNonce.data()), kNonce.size());
    ByteArray data = randomBytes(1 << 20, 5);
    auto* d = reinterpret_cast<std::uint8_t*>(data.data());
    for (auto _ : state) {
        // The whole MiB is ciphered in place; as with ours, the counter carries on from the
        // previous iteration.
        ctr->cipher1(d, data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_CTR_AES256_Botan);
#endif

// With Clock::cpu the ratios compare processor time rather than wall time; each "_Ours" or
// "_Tables" name is paired with both a "_Botan" and a "_Chain" name.
int main(int argc, char** argv) {
    // Against "_Chain": EAX's time over the CBC-MAC chain's; its inverse is the share of the
    // chain's speed that EAX reaches.
    encengine::bench::RatioReporter reporter(
        {"_Ours", "_Tables"}, {"_Botan", "_Chain"}, encengine::bench::RatioReporter::Clock::cpu,
        "ratio ours/Botan (time; below 1: ours is faster) and ours/chain (1 / share of the chain)");
    // Returns 1 when the benchmark library is given arguments it does not recognise.
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
