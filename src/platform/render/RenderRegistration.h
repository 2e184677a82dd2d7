#pragma once
namespace engine {
// Registers the rendering components and their scene fields (once per program; again is harmless).
void RegisterRenderTypes();
} // namespace engine
