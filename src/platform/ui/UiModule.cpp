#include "platform/ui/UiModule.h"

#include "platform/input/Input.h"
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
    // Headless races run thousands of frames a second with no pointer at all: lay out only
    // when a pointer can meet the UI.
    const Vector3 m = Input::mousePosition();
    const Vector2 mouse(m.x, m.y);
    if (Input::touchCount() == 0 && !router_.holding() && mouse == lastMouse_) return;
    lastMouse_ = mouse;
    Layout(world);
    router_.ReadInput(nodes_, ScreenSize().y);
}

void UiModule::SceneReplaced(World&) {
    nodes_.clear();
    router_ = PointerRouter();
    lastMouse_ = Vector2(-1);
}

void UiModule::Draw(const World& world, UiRenderer& renderer) { UiDrawer::Draw(Layout(world), renderer); }

} // namespace engine::ui
