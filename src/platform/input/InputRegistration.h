#pragma once
namespace engine {
// Declares the key names, so key fields of scene files may read "LeftShift" or "Return".
void RegisterInputTypes();
} // namespace engine
