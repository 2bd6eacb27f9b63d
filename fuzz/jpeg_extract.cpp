// A JPEG file from outside through the steganogram reader: Extract::go on the file, and the
// decoder's two outputs of the same scan, which must agree coefficient by coefficient.
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzKeys.h"
#include "encengine/steganography/CoeffWrapper.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/HuffmanDecode.h"

using namespace encengine;

namespace {

// The input as a file without touching the disk: one memory file per process, rewritten per run.
const std::string& inputFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz-jpeg", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    fuzz::require(fd >= 0 && ftruncate(fd, 0) == 0, "memory file");
    fuzz::require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "memory file write");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ByteArray key = fuzz::stegoKey();
    const std::string& path = inputFile(data, size);
    fuzz::expectEngineErrorsOnly([&] { Extract::go(key, path); });

    const ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::expectEngineErrorsOnly([&] {
        const CoeffWrapper flags = HuffmanDecode(bytes).decode();
        const IntArray values = HuffmanDecode(bytes).decodeCoefficients();
        fuzz::require(values.size() == static_cast<std::size_t>(flags.getSize()), "coefficient counts agree");
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int expected = values[i] == 0 ? -1 : CoeffWrapper::f5Bit(values[i]);
            fuzz::require(flags.getBit(static_cast<int>(i)) == expected, "F5 flags agree with the values");
        }
    });
    return 0;
}
