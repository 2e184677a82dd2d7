/*
 * Each Began() raises a counter that Ended() leaves alone, so a later context gets a different
 * number.
 */
#include "platform/render/GpuContext.h"

namespace engine {

namespace {
std::uint32_t generation = 0;
bool live = false;
} // namespace

void GpuContext::Began() {
    ++generation;
    live = true;
}

void GpuContext::Ended() { live = false; }

std::uint32_t GpuContext::Current() { return live ? generation : 0; }

} // namespace engine
