#pragma once
namespace engine {
// Registers the car package's components and records (and the physics and rendering types they use).
void RegisterCarPackageTypes();
} // namespace engine
