// Whole blocks of the current base-64 form (alphabet A-Z a-z 0-9 ")" "]") on vector registers,
// for the codecs' usual case: long runs of alphabet characters with nothing else among them.
// The codecs run their own loops for everything else, so these kernels only ever see blocks
// whose result equals the character-by-character rules (Mula and Lemire, "Faster Base64
// Encoding and Decoding Using AVX2 Instructions", ACM TOW 2018, adapted to this alphabet).
#pragma once

#include <cstddef>
#include <cstdint>

namespace encengine::base64kernels {

// Whether the kernels run here: AVX2, as CpuFeatures allows it.
bool available();

// Decodes blocks of 32 alphabet characters from `in` into 24 bytes each at `out`, as long as
// `length` holds another whole block and that block has only alphabet characters; returns the
// number of characters consumed (a multiple of 32). `out` may trail `in` in the same memory:
// each block is read whole before its bytes are written, and a block's store (32 bytes, of which
// 24 count) stays inside what has been read.
std::size_t decodeBlocks(const std::int8_t* in, std::size_t length, std::int8_t* out);

// Encodes groups of 24 bytes into 32 characters each at `out` (UTF-16 units), as long as
// `length` holds 32 more readable bytes (a group is read 32 bytes wide); returns the number of
// bytes consumed (a multiple of 24).
std::size_t encodeBlocks(const std::uint8_t* in, std::size_t length, char16_t* out);

}  // namespace encengine::base64kernels
