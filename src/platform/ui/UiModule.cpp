#include "platform/ui/UiModule.h"

#include "platform/render/Screen.h"
#include "platform/ui/UiDrawer.h"

namespace engine::ui {

namespace {
Vector2 ScreenSize() { return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())); }
} // namespace

const std::vector<UiNode>& UiModule::Layout(const World& world) {
    nodes_ = UiLayout::Build(world, ScreenSize());
    return nodes_;
}

void UiModule::PollInput(World& world) {
    Layout(world);
    router_.ReadInput(nodes_, ScreenSize().y);
}

void UiModule::SceneReplaced(World&) {
    nodes_.clear();
    router_ = PointerRouter();
}

void UiModule::Draw(const World& world, UiRenderer& renderer) { UiDrawer::Draw(Layout(world), renderer); }

} // namespace engine::ui
