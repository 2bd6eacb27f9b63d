/*
 * Detects, once per process, the x86-64 extensions the engine dispatches on and narrows them to
 * those named in ENCENGINE_CPU_FEATURES; on other targets every flag stays false.
 */
#include "encengine/foundation/CpuFeatures.h"

#include <cstdlib>
#include <string_view>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace encengine {

namespace {

#if defined(__x86_64__)
// CPUID leaf 7, EBX bit 29: the SHA extensions (read directly, since not every compiler's
// __builtin_cpu_supports knows the name "sha").
bool cpuHasSha() {
    unsigned a, b, c, d;
    // Fails when the processor has no leaf 7.
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) != 0;
}
#endif

CpuFeatures detect() {
    CpuFeatures f;
#if defined(__x86_64__)
    __builtin_cpu_init();
    f.bmi2 = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512vl = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    f.sha = cpuHasSha() && __builtin_cpu_supports("sse4.1");
    // Requires avx512vl already found, so this flag implies that one.
    f.avx512vbmi = f.avx512vl && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#endif
    const char* limit = std::getenv("ENCENGINE_CPU_FEATURES");
    if (limit != nullptr) {
        const std::string_view allowed(limit);
        auto named = [allowed](std::string_view name) {
            // Items must match exactly: with "avx2,sha" both are kept, " sha" is not, and an empty
            // value matches nothing, so every flag turns off.
            for (std::size_t start = 0; start <= allowed.size();) {
                std::size_t end = allowed.find(',', start);
                if (end == std::string_view::npos) end = allowed.size();
                if (allowed.substr(start, end - start) == name) return true;
                start = end + 1;
            }
            return false;
        };
        f.bmi2 = f.bmi2 && named("bmi2");
        f.avx2 = f.avx2 && named("avx2");
        f.avx512vl = f.avx512vl && named("avx512vl");
        f.sha = f.sha && named("sha");
        f.avx512vbmi = f.avx512vbmi && named("avx512vbmi");
    }
    return f;
}

}  // namespace

const CpuFeatures& CpuFeatures::get() {
    // A function-local static, so detection and the environment read happen once, on the first
    // call; later changes to the variable are ignored.
    static const CpuFeatures features = detect();
    return features;
}

}  // namespace encengine
