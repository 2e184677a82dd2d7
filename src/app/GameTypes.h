#pragma once

namespace tolvex::app {
// Registers every engine and game component type with the field registry (idempotent).
void RegisterGameTypes();
}
