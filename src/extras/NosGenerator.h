#pragma once
// Places the nitro pickups along a track: a copy of `nos` at every `nosGenerator`-th child of
// the object it sits on (children 5, 10, ... with the default spacing; never child 0, never past
// child 100).
#include "platform/core/Component.h"

class NosGenerator : public engine::Component {
public:
    engine::Ref<engine::GameObject> nos;
    int nosGenerator = 5;

    void Awake() override;
};
