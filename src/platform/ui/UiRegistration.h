#pragma once
// Registers the UI widgets, so that scene files can place them and templates copy them.
namespace engine::ui {
void RegisterUiTypes();
}
