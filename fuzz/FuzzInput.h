// What every fuzz target shares: turning the fuzzer's bytes into the engine's arrays and texts,
// and the rule that only the engine's own exceptions are an accepted outcome. Anything else
// escaping a target (std::bad_alloc, std::out_of_range, ...) ends the run as a finding.
#pragma once

#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"

namespace fuzz {

inline encengine::ByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return encengine::ByteArray(reinterpret_cast<const std::int8_t*>(data),
                                reinterpret_cast<const std::int8_t*>(data) + size);
}

// One UTF-16 unit per byte, so that seeds are plain text; the byte 0xFF takes the next two bytes
// as one unit, high byte first, which lets the fuzzer reach every unit (surrogates among them).
inline std::u16string textOf(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 2 < size) {
            text.push_back(static_cast<char16_t>((data[i + 1] << 8) | data[i + 2]));
            i += 2;
        } else {
            text.push_back(static_cast<char16_t>(data[i]));
        }
    }
    return text;
}

// A property that must hold for every input; a violation is a finding.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property violated: %s\n", what);
        std::abort();
    }
}

// The engine's console notes on odd input (std::cerr, and the block numbers of the JPEG
// decoder's rawDecode on std::cout) would flood the fuzzer's log; sanitizer reports and
// libFuzzer's own output do not go through these streams and still appear.
inline void quietConsole() {
    std::cerr.rdbuf(nullptr);
    std::cout.rdbuf(nullptr);
}

// The input as a file, without touching the disk: one memory file per process, rewritten for each
// input; returns its path.
inline const std::string& inputFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    require(fd >= 0 && ftruncate(fd, 0) == 0, "memory file");
    require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "memory file write");
    return path;
}

// Runs body; an exception of the engine's family is the specified error for bad input.
template <typename Body>
void expectEngineErrorsOnly(Body body) {
    try {
        body();
    } catch (const encengine::Exception&) {
    }
}

}  // namespace fuzz
