// Fixed sizes, defaults, limits and validation messages of the Argon2 implementation.
#pragma once

#include "encengine/kdfalt/Argon2Type.h"

namespace encengine::argon2 {

// Holds only static constexpr values, so it is never instantiated and each value folds into the
// code that uses it.
struct Constants {
    static constexpr int ARGON2_BLOCK_SIZE = 1024;  // bytes per block
    // Equals 128, the length of Block::v and the word count that FillBlock's loops are written
    // for.
    static constexpr int ARGON2_QWORDS_IN_BLOCK = ARGON2_BLOCK_SIZE / 8;
    // FillSegment takes one pseudo-random word per block index from an address block and makes a
    // new one each time the index reaches a multiple of 128.
    static constexpr int ARGON2_ADDRESSES_IN_BLOCK = 128;
    static constexpr int ARGON2_PREHASH_DIGEST_LENGTH = 64;
    // H0 followed by two 32-bit words (block index and lane).
    static constexpr int ARGON2_PREHASH_SEED_LENGTH = 72;
    // FillSegment treats half of these, slices 0 and 1 of the first pass, as the part where
    // Argon2id addresses data-independently.
    static constexpr int ARGON2_SYNC_POINTS = 4;  // slices per pass
    static constexpr int ARGON2_DEFAULT_FLAGS = 0;
    // FillSegment overwrites blocks on later passes only under 0x10; any other version XORs the
    // new value into the old block.
    static constexpr int ARGON2_VERSION_10 = 0x10;
    static constexpr int ARGON2_VERSION_13 = 0x13;

    struct Defaults {
        static constexpr int OUTLEN_DEF = 32;
        static constexpr int T_COST_DEF = 3;
        static constexpr int LOG_M_COST_DEF = 12;  // 4096 KiB
        static constexpr int LANES_DEF = 1;
        // Argon2i, which FillSegment addresses data-independently on every pass.
        static constexpr Argon2Type TYPE_DEF = Argon2Type::Argon2i;
        static constexpr int VERSION_DEF = ARGON2_VERSION_13;
        // VERSION_DEF and ARGON2_VERSION_NUMBER both name 0x13.
        static constexpr int ARGON2_VERSION_NUMBER = ARGON2_VERSION_13;
        static constexpr bool ENCODED_ONLY = false;
        static constexpr bool RAW_ONLY = false;
    };

    // Only the parallelism, memory and iteration minimums are enforced (see Validation).
    struct Constraints {
        static constexpr int MAX_PASSWORD_LEN = 128;
        static constexpr int MIN_PARALLELISM = 1;
        // 2^24, the bound that the P_MAX_MSG text states.
        static constexpr int MAX_PARALLELISM = 16777216;
        static constexpr int MIN_OUTLEN = 4;
        // 2147483647 is 2^31 - 1, the largest 32-bit signed value, so these caps are the ceiling
        // of the type itself.
        static constexpr int MAX_OUTLEN = 2147483647;
        // 2 * 4 = 8 blocks, two for each slice.
        static constexpr int MIN_MEMORY = 2 * ARGON2_SYNC_POINTS;
        static constexpr int MIN_ITERATIONS = 1;
        static constexpr int MAX_ITERATIONS = 2147483647;
        static constexpr int MIN_PWD_LENGTH = 0;
        static constexpr int MAX_PWD_LENGTH = 2147483647;
        static constexpr int MIN_SALT_LENGTH = 0;
        static constexpr int MAX_SALT_LENGTH = 2147483647;
        static constexpr int MAX_SECRET_LENGTH = 2147483647;
        static constexpr int MAX_AD_LENGTH = 2147483647;
    };

    struct Messages {
        static constexpr const char* P_MIN_MSG = "degree of parallelism cannot be smaller than one";
        static constexpr const char* P_MAX_MSG = "parallelism cannot be greater than 16777216";
        static constexpr const char* M_MIN_MSG = "memory too small";
        static constexpr const char* T_MIN_MSG = "number of iterations cannot be less than one";
        static constexpr const char* T_MAX_MSG = "number of iterations too high";
        static constexpr const char* PWD_MIN_MSG = "password too short";
        static constexpr const char* PWD_MAX_MSG = "password too long";
        static constexpr const char* SALT_MIN_MSG = "salt too short";
        static constexpr const char* SALT_MAX_MSG = "salt too long";
        static constexpr const char* SECRET_MAX_MSG = "secret too long";
        static constexpr const char* ADDITIONAL_MAX_MSG = "additional data too long";
        // A tag needs at least one byte; H' has nothing to produce below that.
        static constexpr const char* OUTLEN_MIN_MSG = "output length cannot be smaller than one";
    };
};

}  // namespace encengine::argon2
