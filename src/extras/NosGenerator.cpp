/*
 * Drops unrotated copies of one pickup template at evenly spaced children, once, on awaking.
 */
#include "extras/NosGenerator.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

void NosGenerator::Awake() {
    if (!nos) {
        if (nosGenerator > 0) engine::Log::Warning("NosGenerator on " + gameObject().Path() + " has no pickup to place");
        return;
    }
    // A step of zero would never advance the loop below, and a negative one would ask for a
    // negative child.
    if (nosGenerator <= 0) return;
    const int children = transform().childCount();
    // With a step of 40 and 200 children, copies land on children 40 and 80.
    for (int i = nosGenerator; i < children && i <= 100; i += nosGenerator)
        engine::Instantiate(*nos, transform().GetChild(i)->position(), engine::Quat::Identity());
}
