/*
 * Serves Bullet's aligned blocks from calloc, padding each so the free hook can recover the
 * pointer calloc returned.
 */
#include "platform/physics/BulletMemory.h"

#include <cstdint>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

namespace engine {

namespace {

void* ClearedAligned(std::size_t size, int alignment) {
    const auto align = static_cast<std::uintptr_t>(alignment);
    void* start = std::calloc(1, size + sizeof(void*) + (align - 1));
    if (!start) return nullptr;
    // The mask needs a power-of-two alignment: with 16 and 8-byte pointers, start 0x1010 gives
    // block 0x1020, the start kept at 0x1018.
    const std::uintptr_t block = (reinterpret_cast<std::uintptr_t>(start) + sizeof(void*) + (align - 1)) & ~(align - 1);
    reinterpret_cast<void**>(block)[-1] = start;
    return reinterpret_cast<void*>(block);
}

void FreeAligned(void* block) {
    if (block) std::free(static_cast<void**>(block)[-1]);
}

} // namespace

void UseClearedBulletMemory() {
    // A static local's initialiser runs once, even if threads race here.
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(&ClearedAligned, &FreeAligned);
        return true;
    }();
    (void)installed;
}

} // namespace engine
