/*
 * Answers the race rules' questions about a car's motion and contacts, with a fallback when a body
 * or layer is missing.
 */
#include "race/RacerBody.h"

#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

namespace Tolvex::RacerBody {

// A body's velocity wins over `measured`, which Statistics works out from frame positions.
engine::Vector3 Velocity(const engine::GameObject& car, engine::Vector3 measured) {
    if (auto* body = car.GetComponent<engine::Rigidbody>()) return body->velocity();
    return measured;
}

void Stop(engine::GameObject& car) {
    if (auto* body = car.GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3(0, 0, 0));
        body->SetAngularVelocity(engine::Vector3(0, 0, 0));
    }
}

engine::GameObject* ObjectOf(engine::Collider& collider) { return &collider.gameObject(); }

float ImpactSpeed(const engine::Collision& collision) { return engine::Vec::Magnitude(collision.relativeVelocity); }

int LayerNamed(std::string_view name) {
    const int layer = engine::Layers::NameToLayer(name);
    // An unknown name gives a negative index, which is replaced by the Default layer.
    return layer < 0 ? engine::Layers::Default : layer;
}

} // namespace Tolvex::RacerBody
