// The whole-block paths the modes use (counter mode, CBC-MAC, and both together as EAX runs
// them) give exactly what one-block loops over processBlock give, in both directions.
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/BlowfishEngine.h"
#include "encengine/ciphers/engines/GOST28147Engine.h"
#include "encengine/ciphers/engines/RC6Engine.h"
#include "encengine/ciphers/engines/SerpentEngine.h"
#include "encengine/ciphers/engines/Shacal2Engine.h"
#include "encengine/ciphers/engines/TwofishEngine.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/foundation/AEADParameters.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestCiphers.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

struct Subject {
    std::string name;
    std::function<std::shared_ptr<BlockCipher>()> make;
    int keyLength;
};

template <typename Engine>
Subject subject(const std::string& name, int keyLength) {
    return {name, [] { return std::make_shared<Engine>(); }, keyLength};
}

std::vector<Subject> subjects() {
    return {subject<SerpentEngine>("Serpent", 32),
            subject<TwofishEngine>("Twofish", 32),
            subject<RC6Engine>("RC6", 32),
            subject<BlowfishEngine>("Blowfish", 56),
            subject<GOST28147Engine>("GOST28147", 32),
            subject<Shacal2Engine>("Shacal2", 64)};
}

// F of the reference loops: one processBlock in the engine's direction.
ByteArray applyF(BlockCipher& engine, const ByteArray& block) {
    // Uses the engine's current key and direction, so the reference loops need the engine already
    // initialised.
    return processOne(engine, block);
}

// Big-endian increment: the carry moves from the last byte toward the first and stops at the first
// byte that does not wrap to zero; an all-0xff counter becomes all zeros.
void incrementCounter(ByteArray& counter) {
    for (std::size_t i = counter.size(); i-- > 0;) {
        if (++counter[i] != 0) break;
    }
}

// The output is as long as a, so b must be at least that long.
ByteArray xorOf(const ByteArray& a, const ByteArray& b) {
    ByteArray out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<std::int8_t>(a[i] ^ b[i]);
    return out;
}

ByteArray blockAt(const ByteArray& data, std::size_t index, int b) {
    return ByteArray(data.begin() + index * b, data.begin() + (index + 1) * b);
}

// Every instruction-set path of the engines that have several: SHACAL-2's SHA-256 instructions
// or portable rounds, Serpent's 512-, 256- or 128-bit vectors.
void checkAgainstOneBlockLoops();

// SHACAL-2's instructions run only on the 512 pass, so its portable rounds are checked on the 256
// and 128 passes. A failing ASSERT inside checkAgainstOneBlockLoops only leaves that function, so
// the restores below still run.
TEST(EngineWholeBlockPaths, MatchOneBlockLoops) {
    for (int width : {512, 256, 128}) {
        SCOPED_TRACE("vector width " + std::to_string(width));
        SerpentEngine::limitVectorWidth(width);
        Shacal2Engine::setHardwareRoundsEnabled(width == 512);
        checkAgainstOneBlockLoops();
    }
    SerpentEngine::limitVectorWidth(512);
    Shacal2Engine::setHardwareRoundsEnabled(true);
}

void checkAgainstOneBlockLoops() {
    for (const Subject& s : subjects()) {
        for (bool forEncryption : {true, false}) {
            SCOPED_TRACE(s.name + (forEncryption ? " encrypting" : " decrypting"));
            auto engine = s.make();
            engine->init(forEncryption, keyParam(pseudoRandomBytes(s.keyLength, 1)));
            auto* kernels = dynamic_cast<MultiBlockCipher*>(engine.get());
            // Every subject must offer the whole-block kernels; the test depends on this cast
            // succeeding.
            ASSERT_NE(kernels, nullptr);
            const int b = engine->getBlockSize();
            // Counts below and above every engine's batch width; the counter starts near its wrap.
            for (std::size_t blocks : {0u, 1u, 2u, 3u, 5u, 8u, 9u, 17u}) {
                SCOPED_TRACE(blocks);
                const ByteArray data = pseudoRandomBytes(blocks * b, static_cast<int>(blocks));
                // The counter is 07, then ff bytes, then fd. After 3 increments the last byte
                // wraps, and the carry runs through every ff byte up to the first, which goes from
                // 07 to 08.
                ByteArray startCounter(b, -1);
                startCounter[0] = 7;
                startCounter[b - 1] = -3;

                ByteArray counter = startCounter, expected(data.size());
                // Reference CTR: each output is the data block XOR F(counter), and the counter is
                // incremented after each block, so it ends on the value for the next block.
                for (std::size_t i = 0; i < blocks; ++i) {
                    const ByteArray out = xorOf(blockAt(data, i, b), applyF(*engine, counter));
                    std::copy(out.begin(), out.end(), expected.begin() + i * b);
                    incrementCounter(counter);
                }
                // The kernel runs in place, with input and output at the same pointer.
                ByteArray gotCounter = startCounter, got = data;  // in place
                kernels->ctrBlocks(gotCounter.data(), got.data(), got.data(), blocks);
                EXPECT_EQ(toHex(got), toHex(expected));
                EXPECT_EQ(gotCounter, counter);

                ByteArray chain = pseudoRandomBytes(b, 40);
                ByteArray gotChain = chain;
                // Reference CBC-MAC: chain = F(chain XOR block). With zero blocks the chain is
                // left unchanged.
                for (std::size_t i = 0; i < blocks; ++i)
                    chain = applyF(*engine, xorOf(chain, blockAt(data, i, b)));
                kernels->cbcMacBlocks(gotChain.data(), data.data(), blocks);
                EXPECT_EQ(toHex(gotChain), toHex(chain));

                for (bool macOutput : {true, false}) {
                    ByteArray c = startCounter, m = pseudoRandomBytes(b, 41),
                              p = pseudoRandomBytes(b, 42), e(data.size());
                    ByteArray gc = c, gm = m, gp = p, g(data.size());
                    // Reference for the combined kernel. Each step first absorbs the pending block
                    // p into the MAC chain m, then encrypts the data block under the counter. p
                    // then becomes the output or the input depending on macOutput, so the last
                    // block is left pending for the caller.
                    for (std::size_t i = 0; i < blocks; ++i) {
                        m = applyF(*engine, xorOf(m, p));
                        const ByteArray in = blockAt(data, i, b);
                        const ByteArray out = xorOf(in, applyF(*engine, c));
                        incrementCounter(c);
                        p = macOutput ? out : in;
                        std::copy(out.begin(), out.end(), e.begin() + i * b);
                    }
                    // Unlike the CTR check, this runs out of place, from data into g.
                    kernels->ctrCbcMacBlocks(gc.data(), gm.data(), gp.data(), data.data(), g.data(),
                                             blocks, macOutput);
                    EXPECT_EQ(toHex(g), toHex(e));
                    EXPECT_EQ(gc, c);
                    EXPECT_EQ(gm, m);
                    EXPECT_EQ(gp, p);
                }
            }
        }
    }
}

// EAX over an engine takes the whole-block paths; over the same engine behind a wrapper that hides
// them, it runs one processBlock at a time. Both give the same ciphertext and tag.
TEST(EngineWholeBlockPaths, EaxGivesTheSameResultsWithoutThem) {
    for (const Subject& s : subjects()) {
        SCOPED_TRACE(s.name);
        const int b = s.make()->getBlockSize();
        // Each call builds fresh but identical parameters from fixed seeds: the tag size is 8 * b
        // (the block size in bits), with a b-byte nonce and 19 bytes of associated data. Sealing
        // and opening therefore agree.
        auto params = [&] {
            return std::make_shared<AEADParameters>(
                std::make_shared<KeyParameter>(pseudoRandomBytes(s.keyLength, 2)), 8 * b,
                std::make_shared<ByteArray>(pseudoRandomBytes(b, 3)),
                std::make_shared<ByteArray>(pseudoRandomBytes(19, 4)));
        };
        // 37 whole blocks plus 5 bytes, so a partial final block is included.
        const ByteArray plain = pseudoRandomBytes(37 * b + 5, 5);
        auto seal = [&](BlockCipherPtr engine) {
            EAXBlockCipher eax(std::move(engine));
            eax.init(true, params());
            ByteArray out(eax.getOutputSize(static_cast<int>(plain.size())));
            // processBytes returns the bytes written so far, and doFinal writes the rest and the
            // tag from that offset.
            const int n = eax.processBytes(plain, 0, static_cast<int>(plain.size()), out, 0);
            eax.doFinal(out, n);
            return out;
        };
        const ByteArray fast = seal(s.make());
        EXPECT_EQ(toHex(fast), toHex(seal(std::make_shared<ForwardingBlockCipher>(s.make()))));

        // Opening the fast result with a plain engine must give the plaintext back.
        EAXBlockCipher open(s.make());
        open.init(false, params());
        ByteArray back(open.getOutputSize(static_cast<int>(fast.size())));
        const int n = open.processBytes(fast, 0, static_cast<int>(fast.size()), back, 0);
        open.doFinal(back, n);
        EXPECT_EQ(toHex(back), toHex(plain));
    }
}

TEST(EngineWholeBlockPaths, UnkeyedEngineFailsAsProcessBlockDoes) {
    for (const Subject& s : subjects()) {
        SCOPED_TRACE(s.name);
        auto engine = s.make();
        auto* kernels = dynamic_cast<MultiBlockCipher*>(engine.get());
        ByteArray none;
        std::string expected;
        try {
            // Empty buffers are used here, so processBlock must reject the unkeyed state before
            // checking any lengths; its message becomes the one every kernel must match.
            engine->processBlock(none, 0, none, 0);
        } catch (const InvalidStateError& e) {
            expected = e.getMessage();
        }
        // An empty message means processBlock did not throw InvalidStateError.
        ASSERT_FALSE(expected.empty());
        // One buffer serves as counter, chain, pending block, input and output for every kernel
        // call.
        ByteArray block(64, 5), copy = block;
        EXPECT_TRUE(raises<InvalidStateError>(
            [&] { kernels->ctrBlocks(block.data(), block.data(), block.data(), 1); }, expected));
        EXPECT_TRUE(raises<InvalidStateError>(
            [&] { kernels->cbcMacBlocks(block.data(), block.data(), 1); }, expected));
        EXPECT_TRUE(raises<InvalidStateError>(
            [&] {
                kernels->ctrCbcMacBlocks(block.data(), block.data(), block.data(), block.data(),
                                         block.data(), 1, true);
            },
            expected));
        // The unchanged buffer shows that each kernel refuses before writing anything.
        EXPECT_EQ(block, copy);
    }
}

}  // namespace
}  // namespace encengine
