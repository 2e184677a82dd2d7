/*
 * Connects a component to its object and world. Name, tag and activity are read from the object,
 * while enabling, routines and resting are passed on to the world that runs the loop. For a
 * component outside a world, the enabled flag still changes but the stop, rest and wake calls do
 * nothing.
 */
#include "platform/core/Component.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

Component::~Component() {
    // Moves the count that tells holders of routines that an owner may be gone.
    if (ranRoutines_) ++routineOwnersGone_;
}

const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Set before the world is told, so code it runs in answer already sees the new state.
    enabled_ = on;
    if (gameObject_ && gameObject_->world()) gameObject_->world()->EnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineId Component::StartCoroutine(Routine routine) {
    World* w = gameObject_ ? gameObject_->world() : nullptr;
    // Asks about the object, not enabled_: being disabled does not by itself refuse a routine
    // here. The refusal returns id 0.
    if (!w || !gameObject_->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return 0;
    }
    return w->StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    if (gameObject_ && gameObject_->world()) gameObject_->world()->StopRoutine(id);
}

void Component::StopAllCoroutines() {
    if (gameObject_ && gameObject_->world()) gameObject_->world()->StopRoutinesOf(*this);
}

void Component::RestWhileUndrawn() {
    if (gameObject_ && gameObject_->world()) gameObject_->world()->Rest(*this);
}

void Component::Doze() {
    if (gameObject_ && gameObject_->world()) gameObject_->world()->Doze(*this);
}

void Component::Wake() {
    if (resting_ && gameObject_ && gameObject_->world()) gameObject_->world()->Wake(*this);
}

const std::string& Component::typeName() const {
    static const std::string none;
    // typeid of *this gives the most derived class, so the lookup finds the actual type even
    // through a base reference.
    const TypeInfo* info = Registry::Get().Find(typeid(*this));
    return info ? info->name : none;
}

} // namespace engine
