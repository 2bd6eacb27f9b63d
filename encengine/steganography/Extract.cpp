#include "encengine/steganography/Extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/steganography/F5Embedding.h"
#include "encengine/steganography/F5RandomPW.h"
#include "encengine/steganography/HuffmanDecode.h"
#include "encengine/steganography/KeyedPermutation.h"

namespace encengine {

namespace {

[[noreturn]] void cannotRead(const std::string& path, const std::string& why) {
    throw IOError("cannot read " + path + ": " + why);
}

// The permutation takes four bytes per coefficient, the flags two bits.
constexpr std::int64_t kBytesPerBlock = 64 * 4 + 64 / 4;

void checkMemory(const HuffmanDecode& decoder, std::int64_t blocks) {
    const std::int64_t needed = blocks * kBytesPerBlock;
    const std::int64_t available = platform::SystemState::availableMemory();
    if (available < 0 || needed <= available) return;
    throw RuntimeError("Not enough memory for a JPEG frame of " + std::to_string(decoder.getX()) +
                       " x " + std::to_string(decoder.getY()) + " pixels: its coefficients need " +
                       std::to_string(needed >> 20) + " MiB, " + std::to_string(available >> 20) +
                       " MiB are available");
}

[[noreturn]] void outOfMemory() {
    throw RuntimeError("Not enough memory to read the steganogram");
}

}  // namespace

ByteArray Extract::readCarrier(const std::string& path) {
    // Refused by what the path names, so that a named pipe or a device is never opened; then
    // checked again on what was opened, in case the path changed meanwhile (a pipe opened
    // without blocking cannot hang the read: it is refused before any).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        throw IOError("cannot open " + path + ": " + std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) cannotRead(path, "not a regular file");
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw IOError("cannot open " + path + ": " + std::strerror(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) cannotRead(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) cannotRead(path, "not a regular file");
    try {
        ByteArray carrier(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < carrier.size()) {
            const ssize_t n = ::read(fd, carrier.data() + done, carrier.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                cannotRead(path, std::strerror(errno));
            }
            if (n == 0) {
                carrier.resize(done);  // the file shrank meanwhile
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return carrier;
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

CoeffWrapper Extract::decode(ByteArray jpeg, const std::function<void(std::int64_t)>& progress) {
    try {
        HuffmanDecode decoder(std::move(jpeg));
        // The header's count, checked against the data; what the scan really holds is known
        // only once it has been decoded.
        checkMemory(decoder, decoder.getCoefficientCount() / 64);
        return decoder.decode(progress);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

ByteArray Extract::go(const ByteArray& key, const std::string& path) {
    try {
        ByteArray carrier = readCarrier(path);
        // The key stream does not depend on the picture: it runs while the scan is decoded,
        // as far ahead as the coefficients decoded so far will certainly consume. The
        // permutation itself is drawn only over coefficients that exist.
        KeyedPermutation keyed(key);
        const CoeffWrapper coeff = decode(std::move(carrier), [&keyed](std::int64_t coefficients) {
            keyed.streamAhead(4 * coefficients);
        });
        return fromCoefficients(keyed, coeff);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

ByteArray Extract::fromCoefficients(const ByteArray& key, const CoeffWrapper& coeff) {
    KeyedPermutation keyed(key);
    return fromCoefficients(keyed, coeff);
}

ByteArray Extract::fromCoefficients(KeyedPermutation& keyed, const CoeffWrapper& coeff) {
    const int size = coeff.getSize();
    // With fewer than 32 usable coefficients in the whole picture, the walk runs out inside
    // the status word whatever the order: its index error, without drawing the permutation.
    std::int64_t usable = 0;
    const auto whole = static_cast<std::size_t>(size / 64);
    for (std::size_t b = 0; b < whole && usable < 32; ++b)
        usable += coeff.usableInBlock(b);
    if (usable < 32 && size % 64 != 0) {
        usable = -1;  // a partial last block: leave it to the walk
    }
    if (usable >= 0 && usable < 32) checkIndex(static_cast<std::size_t>(size), size);
    try {
        if (!keyed.started()) keyed.start(size);
        return walk(coeff, keyed);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

ByteArray Extract::walk(const CoeffWrapper& coeff, KeyedPermutation& keyed) {
    const std::array<std::uint8_t, 64>& deZigZag = HuffmanDecode::deZigZag();
    const int size = coeff.getSize();
    if (keyed.size() != size) {
        throw InvalidStateError("permutation of " + std::to_string(keyed.size()) + " for " +
                                std::to_string(size) + " coefficients");
    }
    keyed.finish();
    const Permutation& permutation = keyed.permutation();

    // The permutation counts positions in the writer's row-major blocks; the decoded entries
    // are in zig-zag order. DC and zero coefficients carry nothing.
    int i = 0;
    const auto entry = [&deZigZag](int p) {
        const int r = p & 63;
        return static_cast<std::size_t>(p - r + deZigZag[static_cast<std::size_t>(r)]);
    };
    const auto bitAt = [&](int p) { return (p & 63) == 0 ? -1 : coeff.bitAt(entry(p)); };

    // Status word: the first 32 usable coefficients, least significant bit first. Running
    // out here is an index error of the permutation.
    std::uint32_t word = 0;
    for (int b = 0; b < 32;) {
        const int bit = bitAt(permutation.getShuffled(i++));
        if (bit < 0) continue;
        word |= static_cast<std::uint32_t>(bit) << b++;
    }
    const auto b0 = static_cast<std::uint32_t>(keyed.nextByte());
    const auto b1 = static_cast<std::uint32_t>(keyed.nextByte());
    const auto b2 = static_cast<std::uint32_t>(keyed.nextByte());
    const auto b3 = static_cast<std::uint32_t>(keyed.nextByte());
    const std::uint32_t x = word ^ b0 ^ (b1 << 8) ^ (b2 << 16);
    const auto w = static_cast<std::int32_t>(x ^ (b3 << 24));
    const int length = static_cast<int>(x & 0x7FFFFF);
    const int k = (w >> 24) % 32;  // -31 ... 31; the writer stores 0 ... 7
    if (length == 0) return ByteArray();

    ByteArray out;
    out.reserve(static_cast<std::size_t>(std::min(length, size / 8 + 1)));
    int current = 0;
    int filled = 0;
    // Adds a bit to the current byte; true once the announced length is complete.
    const auto push = [&](int bit) {
        current |= bit << filled;
        if (++filled < 8) return false;
        out.push_back(static_cast<std::int8_t>((current ^ keyed.nextByte()) & 0xFF));
        current = 0;
        filled = 0;
        return static_cast<int>(out.size()) == length;
    };

    // The bit of the coefficient the walk visits at step j; the one a fixed distance ahead is
    // fetched into the cache meanwhile, since the steps jump across the whole picture.
    const std::span<const std::int32_t> order = permutation.order();
    constexpr int kLookAhead = 16;
    const auto bitOfStep = [&](int j) {
        if (j + kLookAhead < size)
            coeff.prefetch(entry(order[static_cast<std::size_t>(j + kLookAhead)]));
        return bitAt(order[static_cast<std::size_t>(j)]);
    };
    const int s = k & 31;
    const bool complete = [&] {
        if (s >= 1 && s <= 30) {
            // Matrix decoding: 2^s - 1 usable coefficients per codeword, k bits from their hash.
            const int limit = 1 << s;
            for (;;) {
                int hash = 0;
                for (int code = 1; code < limit;) {
                    if (i >= size) return false;
                    const int bit = bitOfStep(i++);
                    if (bit < 0) continue;
                    if (bit == 1) hash ^= code;
                    ++code;
                }
                for (int b = 0; b < k; ++b) {
                    if (push((hash >> b) & 1)) return true;
                }
            }
        }
        for (;;) {
            if (i >= size) return false;
            const int bit = bitOfStep(i++);
            if (bit >= 0 && push(bit)) return true;
        }
    }();
    if (complete) return out;
    throw InvalidStateError("1000::Incomplete file: only " + std::to_string(out.size()) + " of " +
                            std::to_string(length) + " bytes extracted");
}

}  // namespace encengine
