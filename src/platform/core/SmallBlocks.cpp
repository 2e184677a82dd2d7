// The process's operator new and delete: blocks up to 256 bytes come from per-thread free
// lists carved out of 64 KiB chunks of one reserved address range; larger ones from malloc.
// Loading a race builds and drops hundreds of thousands of small nodes (JSON members,
// objects, components, strings), for which the general allocator's bookkeeping cost as much
// as the work itself. A block freed on another thread joins that thread's lists; the engine's
// only other thread, the sound device's, neither takes nor frees memory. Blocks are kept for
// reuse, not handed back to the system. Sanitized builds keep the library's allocator, whose
// checks they need.
#if !defined(__SANITIZE_ADDRESS__)

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kGrain = 16;                 // every block keeps new's default alignment
constexpr std::size_t kClasses = 16;               // 16 to 256 bytes
constexpr std::size_t kLargest = kGrain * kClasses;
constexpr std::size_t kChunk = std::size_t(64) << 10;
constexpr std::size_t kRange = std::size_t(1) << 30; // address space only: pages come as touched
constexpr std::size_t kChunks = kRange / kChunk;

// Constant-initialized, so that allocations made before main find it ready; the address
// space itself is reserved by the first block carved.
struct Range {
    std::atomic<char*> base{nullptr};  // a block's address tells which allocator it came from
    std::atomic<std::size_t> used{0};  // chunks handed out
    unsigned char classOf[kChunks] = {}; // the size class each handed-out chunk serves
};

Range range;

char* Reserve() {
    static char* const base = [] {
        void* p = mmap(nullptr, kRange, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        char* b = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        range.base.store(b, std::memory_order_release);
        return b;
    }();
    return base;
}

struct Free {
    Free* next;
};

struct Cache {
    Free* free[kClasses] = {};
    char* carve[kClasses] = {};
    char* carveEnd[kClasses] = {};
};

thread_local Cache cache;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - (size != 0); }

// A new block of class `c` once its free list is empty.
[[gnu::noinline]] void* Carve(std::size_t c) {
    Cache& t = cache;
    const std::size_t bytes = (c + 1) * kGrain;
    if (t.carve[c] && t.carveEnd[c] - t.carve[c] >= static_cast<std::ptrdiff_t>(bytes)) {
        void* p = t.carve[c];
        t.carve[c] += bytes;
        return p;
    }
    char* base = Reserve();
    if (!base) return nullptr;
    const std::size_t chunk = range.used.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= kChunks) return nullptr;
    range.classOf[chunk] = static_cast<unsigned char>(c);
    char* start = base + chunk * kChunk;
    t.carve[c] = start + bytes;
    t.carveEnd[c] = start + kChunk;
    return start;
}

inline void* Allocate(std::size_t size) {
    if (size <= kLargest) {
        const std::size_t c = ClassOf(size);
        if (Free* block = cache.free[c]) {
            cache.free[c] = block->next;
            return block;
        }
        if (void* p = Carve(c)) return p;
    }
    return std::malloc(size == 0 ? 1 : size);
}

inline void Release(void* p) noexcept {
    char* const start = range.base.load(std::memory_order_relaxed);
    const auto at = reinterpret_cast<std::uintptr_t>(p), base = reinterpret_cast<std::uintptr_t>(start);
    if (start && at - base < kRange) {
        const std::size_t c = range.classOf[(at - base) / kChunk];
        Free* block = static_cast<Free*>(p);
        block->next = cache.free[c];
        cache.free[c] = block;
        return;
    }
    std::free(p);
}

inline void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    for (;;) {
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
        if (void* p = Allocate(size)) return p;
    }
}

} // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

#endif
