// The script state's small-block pool: every move between sizes keeps the block's bytes, a freed
// block of a size class is handed out again before new memory is carved, and blocks never
// overlap, also across slabs.
#include "LuaBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using ge::LuaBlockPool;
constexpr size_t kMax = LuaBlockPool::kMaxPooledSize;
// The sizes the cases span (the address sanitizer's build pools none).
constexpr size_t kSpan = kMax > 0 ? kMax : 256;

void fill(void* block, size_t size, unsigned char seed) {
    for (size_t i = 0; i < size; ++i) static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(seed + i);
}

bool holds(const void* block, size_t size, unsigned char seed) {
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const unsigned char*>(block)[i] != static_cast<unsigned char>(seed + i)) return false;
    return true;
}

TEST(LuaBlockPoolTest, aBlockKeepsItsBytesThroughEveryChangeOfSize) {
    struct Move {
        size_t from, to;
    };
    // Within a class, between classes, out of the pool and into it, and wholly outside it.
    const Move moves[] = {{8, 12}, {16, 1}, {24, 200}, {200, 24}, {kSpan, kSpan + 1}, {kSpan + 1, kSpan},
                          {40, 5000}, {5000, 40}, {3000, 9000}, {9000, 3000}, {1, kSpan}};
    LuaBlockPool pool;
    for (const Move& m : moves) {
        void* block = pool.resize(nullptr, 0, m.from);
        ASSERT_NE(block, nullptr);
        fill(block, m.from, static_cast<unsigned char>(m.from));
        void* moved = pool.resize(block, m.from, m.to);
        ASSERT_NE(moved, nullptr) << m.from << " -> " << m.to;
        EXPECT_TRUE(holds(moved, m.from < m.to ? m.from : m.to, static_cast<unsigned char>(m.from)))
            << m.from << " -> " << m.to;
        fill(moved, m.to, 7);  // the whole new size is the block's
        EXPECT_EQ(pool.resize(moved, m.to, 0), nullptr);
    }
}

TEST(LuaBlockPoolTest, aFreedBlockIsHandedOutAgainForItsSizeClass) {
    if (kMax == 0) GTEST_SKIP() << "the address sanitizer's build pools nothing";
    LuaBlockPool pool;
    void* first = pool.resize(nullptr, 0, 40);
    void* other = pool.resize(nullptr, 0, 100);
    pool.resize(first, 40, 0);
    EXPECT_EQ(pool.resize(nullptr, 0, 33), first);  // 33 to 48 bytes share a class
    EXPECT_NE(pool.resize(nullptr, 0, 40), first);
    pool.resize(other, 100, 0);
    EXPECT_EQ(pool.resize(nullptr, 0, 100), other);
}

TEST(LuaBlockPoolTest, liveBlocksNeverOverlapAcrossManySlabs) {
    LuaBlockPool pool;
    std::vector<std::pair<void*, size_t>> live;
    // Several megabytes of mixed sizes, every third freed and made again at another size.
    for (size_t i = 0; i < 60000; ++i) {
        const size_t size = 1 + (i * 37) % (kSpan + 64);
        void* block = pool.resize(nullptr, 0, size);
        ASSERT_NE(block, nullptr);
        fill(block, size, static_cast<unsigned char>(i));
        live.emplace_back(block, size);
        if (i % 3 == 2) {
            auto& victim = live[i / 2];
            pool.resize(victim.first, victim.second, 0);
            victim.second = 1 + (i * 11) % kSpan;
            victim.first = pool.resize(nullptr, 0, victim.second);
            fill(victim.first, victim.second, static_cast<unsigned char>(i));
        }
    }
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    for (const auto& b : live) spans.emplace_back(reinterpret_cast<uintptr_t>(b.first), reinterpret_cast<uintptr_t>(b.first) + b.second);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].second, spans[i].first);
    for (const auto& b : live) pool.resize(b.first, b.second, 0);
}

} // namespace
