#pragma once
namespace engine {
// Registers the physics components, records and enumerations with the field registry, so
// that scene files can set them and template copies carry them. Safe to call again.
void RegisterPhysicsTypes();
} // namespace engine
