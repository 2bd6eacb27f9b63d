// Whole blocks of RFC 4648 base-32 (alphabet A-Z 2-7) on AVX-512 registers with the VBMI byte
// permutes, for the codec's usual case: long runs of digits with nothing else among them. The
// codec runs its own loop for everything else (tails, skipped characters, a processor without
// these instructions), so these kernels only ever see blocks whose result equals the
// character-by-character rules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace encengine::base32kernels {

// Whether the kernels run here: the AVX-512 byte permutes, as CpuFeatures allows them.
bool available();

// Encodes groups of 40 bytes into 64 characters each at `out` (UTF-16 units), as long as
// `length` holds another whole group; returns the number of bytes consumed (a multiple of 40).
// Nothing beyond the groups it consumes is read.
std::size_t encodeBlocks(const std::uint8_t* in, std::size_t length, char16_t* out);

// Decodes blocks of 64 digits (either case) from `in` into 40 bytes each at `out`, as long as
// `length` holds another whole block and that block has only digits; returns the number of
// characters consumed (a multiple of 64). Nothing is read or written beyond the blocks it
// consumes and their bytes.
std::size_t decodeBlocks(const char16_t* in, std::size_t length, std::uint8_t* out);

}  // namespace encengine::base32kernels
