#pragma once
// An engine service that takes part in the main loop: physics, input, rendering, sound.
// The world calls these at their places in the frame.
namespace engine {

class World;

class Module {
public:
    virtual ~Module() = default;
    virtual void PollInput(World&) {}
    // After every component's FixedUpdate; steps the simulation and hands out its contacts.
    virtual void FixedStep(World&, float /*dt*/) {}
    virtual void Render(World&) {}
    // After the objects of the old scene were destroyed and before the new one awakes.
    virtual void SceneReplaced(World&) {}
    // The last word of every frame, after the end-of-frame actions: work spread over frames
    // (asynchronous scene loads) advances here, where the scene may be replaced safely.
    virtual void FrameEnd(World&) {}
};

} // namespace engine
