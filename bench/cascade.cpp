// Authenticated encryption of 1 MiB through EncryptorPI: the four-cipher cascade "C4-2048",
// each of its layers, and every single engine in EAX mode. Botan has no Threefish-1024, so it
// cannot run the cascade; it is measured beside the layers and single engines it does have.
#include <benchmark/benchmark.h>

#include "bench/BenchData.h"
#include "encengine/textengine/AlgorithmCatalogue.h"
#include "encengine/textengine/EncryptorPI.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/aead.h>
#include <botan/stream_cipher.h>
#endif

using namespace encengine;

namespace {

using bench::randomBytes;

// Every benchmark in this file counts this many plaintext bytes per iteration, 1 << 20 =
// 1,048,576, through setBytes, so the reported rates are MiB of plaintext per second.
constexpr std::size_t kSize = 1 << 20;

// A function-local static: the random bytes are built once, on the first call, and every benchmark
// in the process then works on the same buffer.
const ByteArray& input() {
    static const ByteArray data = randomBytes(kSize, 1);
    return data;
}

// Must run after the timing loop, since iterations() is only final then. The decryption benchmark
// also counts kSize, not the longer sealed input, so its rate is per plaintext byte.
void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

}  // namespace

// Encryption and decryption of one catalogue row, with the key and nonce lengths it asks for.
static void BM_Row_Encrypt(benchmark::State& state) {
    // The catalogue code comes from the benchmark argument. getKeySize() is in bits, so a row
    // reporting 256 gets a 32-byte key. The nonce is one block of that row's cipher.
    const auto row = AlgorithmCatalogue::getAlgorithmBean(static_cast<int>(state.range(0)));
    const ByteArray key = randomBytes(static_cast<std::size_t>(row->getKeySize() / 8), 2);
    const ByteArray nonce = randomBytes(static_cast<std::size_t>(row->getBlockSizeInBytes()), 3);
    // The same 33 bytes of associated data go into encryption and decryption, so the tag computed
    // over them verifies.
    const ByteArray ad(33, 1);
    const EncryptorPI pi;
    for (auto _ : state) {
        // DoNotOptimize keeps the sealed result alive so the call is not discarded.
        benchmark::DoNotOptimize(pi.encryptByteArrayEAX(nonce, key, input(), &ad, row.get()));
    }
    setBytes(state);
    // The label narrows each UTF-16 unit of the row's string code to a char, which keeps an ASCII
    // code readable in the table.
    state.SetLabel(std::string(row->getStringCode()->begin(), row->getStringCode()->end()));
}
static void BM_Row_Decrypt(benchmark::State& state) {
    const auto row = AlgorithmCatalogue::getAlgorithmBean(static_cast<int>(state.range(0)));
    const ByteArray key = randomBytes(static_cast<std::size_t>(row->getKeySize() / 8), 2);
    const ByteArray nonce = randomBytes(static_cast<std::size_t>(row->getBlockSizeInBytes()), 3);
    const ByteArray ad(33, 1);
    const EncryptorPI pi;
    // The message is sealed once, before the loop, so the loop times decryption and tag checking
    // only.
    const ByteArray sealed = pi.encryptByteArrayEAX(nonce, key, input(), &ad, row.get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(pi.decryptByteArrayEAX(nonce, key, sealed, &ad, row.get()));
    }
    setBytes(state);
    state.SetLabel(std::string(row->getStringCode()->begin(), row->getStringCode()->end()));
}
// DenseRange(0, 9) registers ten rows, codes 0 through 9. Decryption is measured only at codes 0
// and 9.
BENCHMARK(BM_Row_Encrypt)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Row_Decrypt)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

// One counter-mode layer of the cascade, in place: Threefish-1024 (7), Serpent (2), AES (0).
static void BM_CounterLayer(benchmark::State& state) {
    // The same code both selects the row (for key and IV lengths) and is passed to
    // encryptByteArrayCTR to pick the engine.
    const int code = static_cast<int>(state.range(0));
    const auto row = AlgorithmCatalogue::getAlgorithmBean(code);
    const ByteArray key = randomBytes(static_cast<std::size_t>(row->getKeySize() / 8), 2);
    const ByteArray iv = randomBytes(static_cast<std::size_t>(row->getBlockSizeInBytes()), 3);
    // A mutable copy of the shared input, since the shared buffer is const.
    ByteArray data = input();
    const EncryptorPI pi;
    for (auto _ : state)
        benchmark::DoNotOptimize(pi.encryptByteArrayCTR(iv, key, data, code).data());
    setBytes(state);
}
BENCHMARK(BM_CounterLayer)->Arg(7)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

#ifdef ENCENGINE_HAVE_BOTAN
namespace {
// Botan takes std::uint8_t buffers, so the shared input is copied once into one and reused.
const std::vector<std::uint8_t>& rawInput() {
    static const std::vector<std::uint8_t> data(input().begin(), input().end());
    return data;
}
}  // namespace

// Botan's EAX over the engines it shares with the catalogue: 0 AES-256, 2 Serpent, 3 Blowfish,
// 4 Twofish, 8 SHACAL-2 (tags of one block, as in the catalogue).
static void BM_Peer_Botan_EAX(benchmark::State& state) {
    // Indexed by catalogue code. The null slots belong to codes this peer does not run. Only the
    // registered arguments 0, 2, 3, 4 and 8 reach a named entry.
    static const char* const names[] = {"AES-256/EAX",  nullptr,       "Serpent/EAX",
                                        "Blowfish/EAX", "Twofish/EAX", nullptr,
                                        nullptr,        nullptr,       "SHACAL2/EAX"};
    // Key bytes per code: 32 for 256-bit keys, and 64 for SHACAL-2's 512-bit key.
    static const std::size_t keys[] = {32, 0, 32, 32, 32, 0, 0, 0, 64};
    // Nonce bytes per code, one block each: 8 for Blowfish's 64-bit block, 32 for SHACAL-2's
    // 256-bit block, 16 for the others.
    static const std::size_t nonces[] = {16, 0, 16, 8, 16, 0, 0, 0, 32};
    const auto code = static_cast<std::size_t>(state.range(0));
    // Throws if the linked Botan lacks the named mode, which ends the run instead of measuring
    // nothing.
    auto mode = Botan::AEAD_Mode::create_or_throw(names[code], Botan::ENCRYPTION);
    mode->set_key(std::vector<std::uint8_t>(keys[code], 2));
    const std::vector<std::uint8_t> nonce(nonces[code], 3), ad(33, 1);
    for (auto _ : state) {
        // The buffer is rebuilt from the input each iteration, because finish encrypts in place
        // and appends the tag. The copy is therefore inside the timing.
        Botan::secure_vector<std::uint8_t> buffer(rawInput().begin(), rawInput().end());
        // reset, then associated data, then start: each iteration seals one fresh message under
        // the same key and nonce.
        mode->reset();
        mode->set_associated_data(ad.data(), ad.size());
        mode->start(nonce);
        mode->finish(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    setBytes(state);
    state.SetLabel(names[code]);
}
BENCHMARK(BM_Peer_Botan_EAX)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

static void BM_Peer_Botan_CounterLayer(benchmark::State& state) {
    // Any argument other than 2 selects AES-256.
    const char* name = state.range(0) == 2 ? "CTR-BE(Serpent)" : "CTR-BE(AES-256)";
    auto ctr = Botan::StreamCipher::create_or_throw(name);
    ctr->set_key(std::vector<std::uint8_t>(32, 2));
    ctr->set_iv(std::vector<std::uint8_t>(16, 3).data(), 16);
    std::vector<std::uint8_t> data = rawInput();
    for (auto _ : state) {
        // The IV is reset each iteration, so every pass starts the keystream from the same
        // counter.
        ctr->set_iv(std::vector<std::uint8_t>(16, 3).data(), 16);
        // cipher1 XORs the keystream into data in place. Successive passes alternate between
        // ciphertext and plaintext at the same cost.
        ctr->cipher1(data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    setBytes(state);
    state.SetLabel(name);
}
BENCHMARK(BM_Peer_Botan_CounterLayer)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
