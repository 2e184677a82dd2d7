#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

// The process's operator new (platform/core/SmallBlocks.cpp; the library's in sanitized
// builds): blocks of every small size stay aligned and apart while they are freed and handed
// out again in any order, including blocks freed on another thread than took them.
TEST(SmallBlocks, BlocksStayAlignedAndApartThroughReuseAndOtherThreads) {
    struct Block {
        unsigned char* at;
        std::size_t size;
        unsigned char mark;
    };
    std::mt19937 random(7);
    std::vector<Block> live;
    auto take = [&](std::size_t size) {
        auto* p = static_cast<unsigned char*>(::operator new(size));
        const auto mark = static_cast<unsigned char>(live.size() * 37 + 1);
        std::memset(p, mark, size);
        live.push_back({p, size, mark});
    };
    auto intact = [](const Block& b) {
        return std::all_of(b.at, b.at + b.size, [&](unsigned char c) { return c == b.mark; });
    };
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size = 0; size <= 300; ++size) take(size);
        std::shuffle(live.begin(), live.end(), random);
        // Half go back here, a quarter on another thread; their places are then taken again.
        const std::size_t half = live.size() / 2, quarter = live.size() / 4;
        std::vector<Block> elsewhere(live.end() - static_cast<std::ptrdiff_t>(quarter), live.end());
        live.resize(live.size() - quarter);
        std::thread other([&] {
            for (const Block& b : elsewhere) ::operator delete(b.at);
        });
        other.join();
        for (std::size_t i = 0; i < half; ++i) ::operator delete(live[i].at);
        live.erase(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(half));
    }
    for (std::size_t size = 0; size <= 300; ++size) take(size);

    for (const Block& b : live) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(intact(b)) << "a block of " << b.size << " bytes was overwritten";
    }
    std::vector<Block> sorted = live;
    std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].at + sorted[i - 1].size, sorted[i].at);
    for (const Block& b : live) ::operator delete(b.at);
}
