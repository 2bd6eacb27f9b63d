// The instruction-set extensions that the engine's processor-specific code is chosen by (the
// digests, Serpent's and SHACAL-2's whole-block paths, Argon2's compression, the JPEG encoder's
// transforms, the base-32 codec, the UTF-8 conversions), read once.
//
// When the environment variable ENCENGINE_CPU_FEATURES is set, only the extensions it names
// are used (a comma-separated list of bmi2, avx2, avx512vl, avx512vbmi and sha; "none" or empty
// for the portable code alone). The tests run every code path on one machine this way; the results are
// the same on every path.
#pragma once

namespace encengine {

struct CpuFeatures {
    bool bmi2 = false;  // BMI1 and BMI2: andn, rorx
    bool avx2 = false;
    bool avx512vl = false;  // AVX-512 F and VL: 64-bit lane rotates on 128/256-bit registers
    bool sha = false;       // SHA-1 and SHA-256 instructions (with SSE4.1)
    // AVX-512 F, BW, VL, VBMI and VBMI2: byte permutes and compression across a register
    bool avx512vbmi = false;

    static const CpuFeatures& get();
};

}  // namespace encengine
