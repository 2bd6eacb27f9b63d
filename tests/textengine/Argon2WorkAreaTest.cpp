// The session's Argon2id memory: the hash libargon2 gives on its own allocation, for every cost
// and every failure, a region that holds only zeros between derivations, and derivations on
// several threads at once (one on the region, the others on libargon2's allocation).
#include <argon2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "encengine/textengine/Argon2WorkArea.h"

namespace encengine {
namespace {

struct Costs {
    std::uint32_t passes, kibibytes, lanes;
    std::size_t saltLength, outLength;
};

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + 31 * i);
    return v;
}

struct Result {
    int rc;
    std::vector<std::uint8_t> out;
    bool operator==(const Result& o) const { return rc == o.rc && out == o.out; }
};

Result byLibargon2(const Costs& c, const std::vector<std::uint8_t>& password,
                   const std::vector<std::uint8_t>& salt) {
    Result r{0, std::vector<std::uint8_t>(c.outLength)};
    r.rc = argon2id_hash_raw(c.passes, c.kibibytes, c.lanes, password.data(), password.size(),
                             salt.data(), salt.size(), r.out.data(), r.out.size());
    return r;
}

Result byArea(Argon2WorkArea& area, const Costs& c, const std::vector<std::uint8_t>& password,
              const std::vector<std::uint8_t>& salt) {
    Result r{0, std::vector<std::uint8_t>(c.outLength)};
    r.rc = area.hashId(c.passes, c.kibibytes, c.lanes, password.data(), password.size(),
                       salt.data(), salt.size(), r.out.data(), r.out.size());
    return r;
}

bool allZero(const Argon2WorkArea& area) {
    return std::all_of(area.region(), area.region() + area.regionSize(),
                       [](std::uint8_t b) { return b == 0; });
}

TEST(Argon2WorkArea, SameHashAsLibargon2ForEveryCostAndFailure) {
    // Growing and shrinking memory (the region grows once it is too small), one to four lanes,
    // short and long outputs, and the refusals: a short salt, a short output, too little memory
    // for the lanes, no passes.
    const Costs table[] = {
        {1, 64, 1, 16, 32},   {3, 1024, 4, 16, 256}, {2, 4096, 4, 32, 64}, {1, 512, 2, 8, 16},
        {3, 6144, 4, 16, 256}, {1, 64, 1, 4, 32},     {1, 64, 1, 16, 3},    {1, 16, 4, 16, 32},
        {0, 64, 1, 16, 32},
    };
    Argon2WorkArea area;
    EXPECT_EQ(area.region(), nullptr);
    const auto password = filled(256, 1);
    for (const Costs& c : table) {
        SCOPED_TRACE(std::to_string(c.passes) + " passes, " + std::to_string(c.kibibytes) +
                     " KiB, " + std::to_string(c.lanes) + " lanes, salt " +
                     std::to_string(c.saltLength) + ", out " + std::to_string(c.outLength));
        const auto salt = filled(c.saltLength, 2);
        const Result expected = byLibargon2(c, password, salt);
        ASSERT_EQ(byArea(area, c, password, salt), expected);
        if (expected.rc == ARGON2_OK) {
            ASSERT_NE(area.region(), nullptr);
            EXPECT_GE(area.regionSize(), std::size_t{c.kibibytes} * 1024);
        }
        if (area.region() != nullptr) {
            EXPECT_TRUE(allZero(area));
        }
    }
    // The same password and salt give the same hash on the kept region, call after call.
    const Costs c{3, 6144, 4, 16, 256};
    const auto salt = filled(16, 9);
    const Result first = byArea(area, c, password, salt);
    EXPECT_EQ(byArea(area, c, password, salt), first);
    EXPECT_EQ(first, byLibargon2(c, password, salt));
    // Not lent: the region goes, the hash stays; the next lent call maps it again.
    Result unlent{0, std::vector<std::uint8_t>(c.outLength)};
    unlent.rc = area.hashId(c.passes, c.kibibytes, c.lanes, password.data(), password.size(),
                            salt.data(), salt.size(), unlent.out.data(), unlent.out.size(), false);
    EXPECT_EQ(unlent, first);
    EXPECT_EQ(area.region(), nullptr);
    EXPECT_EQ(byArea(area, c, password, salt), first);
    EXPECT_NE(area.region(), nullptr);
}

TEST(Argon2WorkArea, DerivationsOnSeveralThreadsAtOnce) {
    Argon2WorkArea area;
    const Costs c{1, 2048, 2, 16, 64};
    const auto password = filled(64, 3);
    std::vector<std::vector<std::uint8_t>> salts;
    std::vector<Result> expected;
    for (std::uint8_t t = 0; t < 4; ++t) {
        salts.push_back(filled(16, static_cast<std::uint8_t>(40 + t)));
        expected.push_back(byLibargon2(c, password, salts.back()));
    }
    std::vector<Result> got(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                got[t] = byArea(area, c, password, salts[t]);
                if (!(got[t] == expected[t])) return;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < 4; ++t)
        EXPECT_EQ(got[t], expected[t]) << "thread " << t;
    EXPECT_TRUE(allZero(area));
}

}  // namespace
}  // namespace encengine
