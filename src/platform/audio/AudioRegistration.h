#pragma once
namespace engine {
// Registers AudioSource and AudioListener with their fields, so scene files can place them.
void RegisterAudioTypes();
} // namespace engine
