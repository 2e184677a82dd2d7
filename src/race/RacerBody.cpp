#include "race/RacerBody.h"

#if __has_include("platform/physics/Rigidbody.h")
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#define TOLVEX_HAS_PHYSICS 1
#include "platform/core/Layers.h"
#else
#define TOLVEX_HAS_PHYSICS 0
#endif

namespace Tolvex::RacerBody {

engine::Vector3 Velocity(const engine::GameObject& car, engine::Vector3 measured) {
#if TOLVEX_HAS_PHYSICS
    if (auto* body = car.GetComponent<engine::Rigidbody>()) return body->velocity();
#else
    (void)car;
#endif
    return measured;
}

void Stop(engine::GameObject& car) {
#if TOLVEX_HAS_PHYSICS
    if (auto* body = car.GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3(0, 0, 0));
        body->SetAngularVelocity(engine::Vector3(0, 0, 0));
    }
#else
    (void)car;
#endif
}

engine::GameObject* ObjectOf([[maybe_unused]] engine::Collider& collider) {
#if TOLVEX_HAS_PHYSICS
    return &collider.gameObject();
#else
    return nullptr; // no collider can exist without the physics layer
#endif
}

float ImpactSpeed([[maybe_unused]] const engine::Collision& collision) {
#if TOLVEX_HAS_PHYSICS
    return engine::Vec::Magnitude(collision.relativeVelocity);
#else
    return 0;
#endif
}

int LayerNamed(std::string_view name) {
#if TOLVEX_HAS_PHYSICS
    const int layer = engine::Layers::NameToLayer(name);
    return layer < 0 ? engine::Layers::Default : layer;
#else
    return name == "IgnoreCollision" ? 1 : 0;
#endif
}

} // namespace Tolvex::RacerBody
