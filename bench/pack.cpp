// Word packing, the inner step of every digest and cipher.
#include <benchmark/benchmark.h>

#include "encengine/foundation/Pack.h"

using namespace encengine;

// range(0) bytes are packed into range(0)/4 words: 64 bytes give 16 words and 1 << 20 bytes give
// 262144 words. Throughput counts input bytes.
static void BM_PackBigEndianToIntArray(benchmark::State& state) {
    const ByteArray bytes(static_cast<std::size_t>(state.range(0)), 0x5a);
    IntArray words(bytes.size() / 4);
    for (auto _ : state) {
        Pack::bigEndianToInt(bytes, 0, words);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PackBigEndianToIntArray)->Arg(64)->Arg(1 << 20);

// Sixteen 8-byte values go to offsets 0 to 120, 128 bytes per iteration. Adding i makes every
// value differ.
static void BM_PackLongToLittleEndian(benchmark::State& state) {
    ByteArray bytes(8 * 16);
    std::int64_t v = 0x0123456789abcdefLL;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            Pack::longToLittleEndian(v + i, bytes, 8 * i);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 128);
}
BENCHMARK(BM_PackLongToLittleEndian);

BENCHMARK_MAIN();
