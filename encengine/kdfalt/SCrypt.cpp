#include "encengine/kdfalt/SCrypt.h"

#include <cstring>
#include <limits>
#include <span>
#include <utility>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/PKCS5S2ParametersGenerator.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/SHA256Digest.h"
#include "encengine/kdfalt/Salsa20Engine.h"
#include "encengine/kdfalt/WorkingMemory.h"

namespace encengine {

namespace {

using Word = std::uint32_t;
constexpr std::size_t SUB_BLOCK_WORDS = 16;

// Y = scryptBlockMix(B), or of B XOR C when withXor, without forming the XOR first. The output
// of sub-block i goes straight to its place in Y (even ones to the first half, odd ones to the
// second), so no copy back is needed; Y must not overlap B or C. X1 and X2 (16 words each) are
// the scratch, so that their owner can wipe them.
template <bool withXor>
inline void blockMixInto(const Word* B, const Word* C, Word* Y, std::size_t r, Word* X1,
                         Word* X2) noexcept {
    const std::size_t lastOff = (2 * r - 1) * SUB_BLOCK_WORDS;
    for (std::size_t k = 0; k < SUB_BLOCK_WORDS; ++k) {
        X1[k] = withXor ? B[lastOff + k] ^ C[lastOff + k] : B[lastOff + k];
    }
    const Word* previous = X1;
    for (std::size_t i = 0; i < 2 * r; ++i) {
        const Word* sub = B + i * SUB_BLOCK_WORDS;
        if constexpr (withXor) {
            const Word* subC = C + i * SUB_BLOCK_WORDS;
            for (std::size_t k = 0; k < SUB_BLOCK_WORDS; ++k)
                X2[k] = previous[k] ^ sub[k] ^ subC[k];
        } else {
            for (std::size_t k = 0; k < SUB_BLOCK_WORDS; ++k)
                X2[k] = previous[k] ^ sub[k];
        }
        Word* out = Y + (i & 1 ? r * SUB_BLOCK_WORDS : 0) + (i / 2) * SUB_BLOCK_WORDS;
        Salsa20Engine::salsaCore(8, std::span<const Word, 16>(X2, 16),
                                 std::span<Word, 16>(out, 16));
        previous = out;
    }
}

// The scratch of one scryptROMix: the table V of N blocks, then X and Y, then the two 16-word
// buffers of the mix.
struct RomixMemory {
    WorkingMemory memory;
    Word* V = nullptr;
    Word* X = nullptr;
    Word* Y = nullptr;
    Word* X1 = nullptr;
    Word* X2 = nullptr;

    RomixMemory(int N, std::size_t r) {
        const std::size_t words = 32 * r;
        const std::uint64_t blocks = static_cast<std::uint64_t>(N) + 2;
        memory = WorkingMemory(blocks * words + 2 * SUB_BLOCK_WORDS, sizeof(Word), false);
        if (!memory) {
            throw InvalidArgumentError("scrypt working memory of " +
                                       std::to_string(blocks * words * sizeof(Word)) +
                                       " bytes cannot be allocated");
        }
        V = memory.as<Word>();
        X = V + static_cast<std::size_t>(N) * words;
        Y = X + words;
        X1 = Y + words;
        X2 = X1 + SUB_BLOCK_WORDS;
    }
    // The table holds every intermediate block of the passphrase's mixing.
    ~RomixMemory() { memory.wipe(); }
};

// scryptROMix (RFC 7914, 5) of the 32 * r words at block. V[i + 1] = BlockMix(V[i]) is written
// straight into the table, and the second loop alternates X and Y, so no block is copied
// inside the loops.
void romix(Word* block, int N, std::size_t r, RomixMemory& work) noexcept {
    if (N <= 0) return;
    const std::size_t words = 32 * r;
    Word* V = work.V;
    std::memcpy(V, block, words * sizeof(Word));
    for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(N); ++i) {
        blockMixInto<false>(V + i * words, nullptr, V + (i + 1) * words, r, work.X1, work.X2);
    }
    Word* X = work.X;
    Word* Y = work.Y;
    blockMixInto<false>(V + (static_cast<std::size_t>(N) - 1) * words, nullptr, X, r, work.X1,
                        work.X2);
    const auto mask = static_cast<Word>(N - 1);
    for (int n = 0; n < N; ++n) {
        // The first word of the last 64-byte sub-block.
        const std::size_t j = X[words - SUB_BLOCK_WORDS] & mask;
        blockMixInto<true>(X, V + j * words, Y, r, work.X1, work.X2);
        std::swap(X, Y);
    }
    std::memcpy(block, X, words * sizeof(Word));
}

// Signed and unsigned 32-bit words may alias each other.
Word* words(IntArray& a) noexcept {
    return reinterpret_cast<Word*>(a.data());
}

// 2147483647 / (1024 * r), in 64 bits so that a large r cannot overflow the divisor.
std::int64_t maxParallelism(int r) {
    return std::numeric_limits<std::int32_t>::max() / (1024 * static_cast<std::int64_t>(r));
}

void checkParallelism(int r, int p) {
    const std::int64_t bound = maxParallelism(r);
    if (p < 1 || p > bound) {
        throw InvalidArgumentError(
            "Parallelisation parameter p must be >= 1 and <= " + std::to_string(bound) +
            " (based on block size r of " + std::to_string(r) + ")");
    }
}

// Zero-fills a working array when the scope ends, however it ends.
template <typename T>
class WipeOnExit {
public:
    explicit WipeOnExit(std::vector<T>& array) : array(array) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { secureWipe(array); }

private:
    std::vector<T>& array;
};

}  // namespace

ByteArray SCrypt::generate(const ByteArray* P, const ByteArray* S, int N, int r, int p, int dkLen) {
    if (P == nullptr) throw InvalidArgumentError("Passphrase P must be provided.");
    if (S == nullptr) throw InvalidArgumentError("Salt S must be provided.");
    if (N <= 1) throw InvalidArgumentError("Cost parameter N must be > 1.");
    // Only the smallest block size is capped (at 64 KiB of table per block mix).
    if (r == 1 && N >= 65536)
        throw InvalidArgumentError("Cost parameter N must be > 1 and < 65536.");
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    checkParallelism(r, p);
    if (dkLen < 1) throw InvalidArgumentError("Generated key length dkLen must be >= 1.");
    return MFcrypt(*P, *S, N, r, p, dkLen);
}

ByteArray SCrypt::MFcrypt(const ByteArray& P, const ByteArray& S, int N, int r, int p, int dkLen) {
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    checkParallelism(r, p);
    checkArrayLength(N);
    checkArrayLength(dkLen);
    checkPbkdf2Length(dkLen);

    const std::size_t blockWords = 32 * static_cast<std::size_t>(r);
    RomixMemory work(N, static_cast<std::size_t>(r));
    ByteArray bytes;
    IntArray B;
    // Wiped on every way out, the failing ones included.
    const WipeOnExit wipeBytes(bytes);
    const WipeOnExit wipeB(B);

    bytes = SingleIterationPBKDF2(P, S, p * r * 128);
    B.resize(bytes.size() / 4);
    Pack::littleEndianToInt(bytes, 0, B);
    for (int i = 0; i < p; ++i)
        romix(words(B) + static_cast<std::size_t>(i) * blockWords, N, static_cast<std::size_t>(r),
              work);
    Pack::intToLittleEndian(B, bytes, 0);
    return SingleIterationPBKDF2(P, bytes, dkLen);
}

void SCrypt::checkPbkdf2Length(std::int64_t length) {
    if (length > MAX_PBKDF2_LENGTH) {
        throw InvalidArgumentError("PBKDF2 output of " + std::to_string(length) +
                                   " bytes exceeds " + std::to_string(MAX_PBKDF2_LENGTH) +
                                   " bytes");
    }
}

ByteArray SCrypt::SingleIterationPBKDF2(const ByteArray& P, const ByteArray& S, int dkLen) {
    checkArrayLength(dkLen);
    checkPbkdf2Length(dkLen);
    // The generator keeps its inputs by reference; these copies are wiped when it lets go.
    const auto wipedCopy = [](const ByteArray& bytes) {
        return ByteArrayPtr(new ByteArray(bytes), [](ByteArray* copy) {
            secureWipe(*copy);
            delete copy;
        });
    };
    PKCS5S2ParametersGenerator generator(std::make_shared<SHA256Digest>());
    generator.init(wipedCopy(P), wipedCopy(S), 1);
    const auto key =
        std::static_pointer_cast<KeyParameter>(generator.generateDerivedMacParameters(dkLen * 8));
    return key->getKey();
}

void SCrypt::SMix(IntArray& B, int BOff, int N, int r) {
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    checkArrayLength(N);
    checkRange(B, BOff, 32 * static_cast<std::int64_t>(r));
    RomixMemory work(N, static_cast<std::size_t>(r));
    romix(words(B) + BOff, N, static_cast<std::size_t>(r), work);
}

void SCrypt::BlockMix(IntArray& B, IntArray& X1, IntArray& X2, IntArray& Y, int r) {
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    const std::size_t blockWords = 32 * static_cast<std::size_t>(r);
    if (B.size() != blockWords || Y.size() != blockWords || X1.size() != SUB_BLOCK_WORDS ||
        X2.size() != SUB_BLOCK_WORDS) {
        throw InvalidArgumentError("BlockMix needs B and Y of 32 * r words and X1, X2 of 16 words");
    }
    blockMixInto<false>(words(B), nullptr, words(Y), static_cast<std::size_t>(r), words(X1),
                        words(X2));
    std::copy(Y.begin(), Y.end(), B.begin());
}

void SCrypt::Xor(const IntArray& a, const IntArray& b, int bOff, IntArray& output) {
    checkRange(a, 0, static_cast<std::int64_t>(output.size()));
    checkRange(b, bOff, static_cast<std::int64_t>(output.size()));
    for (std::size_t i = output.size(); i-- > 0;)
        output[i] = a[i] ^ b[static_cast<std::size_t>(bOff) + i];
}

void SCrypt::Clear(ByteArray* array) noexcept {
    if (array != nullptr) secureWipe(*array);
}

void SCrypt::Clear(IntArray* array) noexcept {
    if (array != nullptr) secureWipe(*array);
}

void SCrypt::ClearAll(std::vector<IntArray>* arrays) noexcept {
    if (arrays == nullptr) return;
    for (IntArray& array : *arrays)
        secureWipe(array);
}

}  // namespace encengine
