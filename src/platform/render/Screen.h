#pragma once
// The size of what the player sees, in pixels. The window keeps it current; headless runs keep
// the 1280x720 default so that screen-space layout still has numbers to work with.
namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();
    // Set by the window (and by tests that draw without one).
    static void SetSize(int width, int height);
    static void SetFullScreen(bool on);
};

} // namespace engine
