// EAX over the Serpent, Twofish, RC6, Blowfish, GOST 28147-89 and SHACAL-2 engines: one 1 MiB
// message per iteration (key set-up, nonce, data, tag), at the key sizes the algorithm catalogue
// uses, beside the same EAX cipher of Botan (Crypto++ for RC6, which Botan lacks). After the run
// the program prints the ratio of the median CPU times, ours / peer (CPU time, since the
// machine may be shared; every benchmark runs on one thread).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchData.h"
#include "bench/RatioReporter.h"
#include "encengine/ciphers/engines/BlowfishEngine.h"
#include "encengine/ciphers/engines/GOST28147Engine.h"
#include "encengine/ciphers/engines/RC6Engine.h"
#include "encengine/ciphers/engines/SerpentEngine.h"
#include "encengine/ciphers/engines/Shacal2Engine.h"
#include "encengine/ciphers/engines/TwofishEngine.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/KeyParameter.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/aead.h>
#endif
#ifdef ENCENGINE_HAVE_CRYPTOPP
#include <cryptopp/eax.h>
#include <cryptopp/rc6.h>
#endif

using namespace encengine;

namespace {

using bench::randomBytes;

// The message size every engine benchmark counts per iteration: 1,048,576 bytes.
constexpr std::size_t kSize = 1 << 20;

// Built once on first call, so our engines and the peers encrypt identical bytes.
const ByteArray& message() {
    static const ByteArray data = randomBytes(kSize, 1);
    return data;
}

// One engine row: its key length in bytes and block length (the nonce and the tag are one block,
// as the catalogue's EAX uses them).
template <typename Engine>
void ours(benchmark::State& state, int keyLength) {
    // keyLength is in bytes: 32 gives a 256-bit key.
    const ByteArray key = randomBytes(static_cast<std::size_t>(keyLength), 2);
    // A temporary engine is made only to learn the block size. Blowfish's 8-byte block gives an
    // 8-byte nonce, and 8 * 8 = 64 bits goes into AEADParameters as the tag length.
    const int blockSize = Engine().getBlockSize();
    auto nonce = std::make_shared<ByteArray>(randomBytes(static_cast<std::size_t>(blockSize), 3));
    // The buffer holds the kSize ciphertext bytes followed by one block of tag.
    ByteArray out(kSize + static_cast<std::size_t>(blockSize));
    for (auto _ : state) {
        // A new cipher and its init run inside the loop, so the key schedule is timed with the
        // data, as it is for each peer.
        EAXBlockCipher eax(std::make_shared<Engine>());
        eax.init(true, std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(key),
                                                        8 * blockSize, nonce));
        // processBytes returns how many bytes it wrote. doFinal then writes the remaining output
        // and the tag from offset n.
        const int n = eax.processBytes(message(), 0, static_cast<int>(kSize), out, 0);
        eax.doFinal(out, n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kSize));
}

#ifdef ENCENGINE_HAVE_BOTAN
void botan(benchmark::State& state, const std::string& cipher, int keyLength) {
    const ByteArray key = randomBytes(static_cast<std::size_t>(keyLength), 2);
    auto eax = Botan::AEAD_Mode::create_or_throw(cipher + "/EAX", Botan::ENCRYPTION);
    // The mode's default nonce length sets the nonce size.
    const std::size_t blockSize = eax->default_nonce_length();
    const ByteArray nonce = randomBytes(blockSize, 3);
    // Encrypted in place, so each iteration encrypts the previous iteration's ciphertext, at the
    // same cost.
    std::vector<std::uint8_t> data(message().begin(), message().end());
    Botan::secure_vector<std::uint8_t> tail;
    for (auto _ : state) {
        // set_key runs every iteration, so Botan's key set-up is timed as ours is.
        eax->set_key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
        eax->start(reinterpret_cast<const std::uint8_t*>(nonce.data()), nonce.size());
        eax->process(data.data(), data.size());  // in place
        // Cleared so finish receives only this message's tail and tag, not output accumulated from
        // earlier iterations.
        tail.clear();
        eax->finish(tail);
        benchmark::DoNotOptimize(data.data());
        benchmark::DoNotOptimize(tail.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kSize));
}
#endif

#ifdef ENCENGINE_HAVE_CRYPTOPP
// RC6 with a 32-byte key and a 16-byte nonce (its 128-bit block), with a 16-byte tag, matching our
// RC6-256 row.
void cryptoppRC6(benchmark::State& state) {
    const ByteArray key = randomBytes(32, 2);
    const ByteArray nonce = randomBytes(16, 3);
    std::vector<CryptoPP::byte> out(kSize);
    CryptoPP::byte tag[16];
    const auto* in = reinterpret_cast<const CryptoPP::byte*>(message().data());
    for (auto _ : state) {
        // Constructed inside the loop so Crypto++'s key set-up is timed too.
        CryptoPP::EAX<CryptoPP::RC6>::Encryption eax;
        eax.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size(),
                         reinterpret_cast<const CryptoPP::byte*>(nonce.data()), nonce.size());
        // Seals the whole message with no associated data: the ciphertext goes to out and the tag
        // to tag.
        eax.EncryptAndAuthenticate(out.data(), tag, sizeof tag,
                                   reinterpret_cast<const CryptoPP::byte*>(nonce.data()),
                                   static_cast<int>(nonce.size()), nullptr, 0, in, kSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kSize));
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Names are built at run time as "EAX/<cipher>/<side>". A pair differs only in the suffix
    // given to the reporter, for example EAX/RC6-256/ours and EAX/RC6-256/Crypto++.
    auto add = [](const std::string& name, auto body) {
        benchmark::RegisterBenchmark(("EAX/" + name).c_str(), body)->Unit(benchmark::kMillisecond);
    };
    add("Serpent-256/ours", [](benchmark::State& s) { ours<SerpentEngine>(s, 32); });
    add("Twofish-256/ours", [](benchmark::State& s) { ours<TwofishEngine>(s, 32); });
    add("RC6-256/ours", [](benchmark::State& s) { ours<RC6Engine>(s, 32); });
    add("Blowfish-256/ours", [](benchmark::State& s) { ours<BlowfishEngine>(s, 32); });
    // 56 bytes is Blowfish's longest key, 448 bits.
    add("Blowfish-448/ours", [](benchmark::State& s) { ours<BlowfishEngine>(s, 56); });
    add("GOST28147-256/ours", [](benchmark::State& s) { ours<GOST28147Engine>(s, 32); });
    add("SHACAL2-512/ours", [](benchmark::State& s) { ours<Shacal2Engine>(s, 64); });
#ifdef ENCENGINE_HAVE_BOTAN
    add("Serpent-256/Botan", [](benchmark::State& s) { botan(s, "Serpent", 32); });
    add("Twofish-256/Botan", [](benchmark::State& s) { botan(s, "Twofish", 32); });
    add("Blowfish-256/Botan", [](benchmark::State& s) { botan(s, "Blowfish", 32); });
    add("Blowfish-448/Botan", [](benchmark::State& s) { botan(s, "Blowfish", 56); });
    add("GOST28147-256/Botan", [](benchmark::State& s) { botan(s, "GOST-28147-89", 32); });
    add("SHACAL2-512/Botan", [](benchmark::State& s) { botan(s, "SHACAL2", 64); });
#endif
#ifdef ENCENGINE_HAVE_CRYPTOPP
    add("RC6-256/Crypto++", [](benchmark::State& s) { cryptoppRC6(s); });
#endif
    // Compares CPU times: benchmarks with /ours against those with /Botan or /Crypto++.
    encengine::bench::RatioReporter reporter(
        {"/ours"}, {"/Botan", "/Crypto++"}, encengine::bench::RatioReporter::Clock::cpu,
        "ratio ours / peer (median CPU times; below 1: ours is faster)");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
