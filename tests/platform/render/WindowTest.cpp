/*
 * Sends resize, key and quit events to the window and checks the state it reports; resizes go
 * through SDL's own queue, the others straight to HandleEvent.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "GlFixture.h"
#include "platform/render/Screen.h"

using namespace engine;
using namespace rendertest;

namespace {

using WindowEvents = GlFixture;

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

TEST_F(WindowEvents, ResizeCloseAndScreenshotKeysReachTheWindow) {
    SDL_SetWindowSize(window->sdlWindow(), 400, 200);
    // The new size is seen only once the queued events are handled.
    window->PumpEvents();
    EXPECT_EQ(window->width(), 400);
    EXPECT_EQ(Screen::height(), 200);
    // Back to the size that the pixel positions in kWidth and kHeight rely on.
    SDL_SetWindowSize(window->sdlWindow(), kWidth, kHeight);
    window->PumpEvents();
    EXPECT_EQ(Screen::width(), kWidth);

    window->HandleEvent(Key(SDLK_a));
    EXPECT_FALSE(window->ConsumeScreenshotKey());
    window->HandleEvent(Key(SDLK_PRINTSCREEN));
    EXPECT_TRUE(window->ConsumeScreenshotKey());
    EXPECT_FALSE(window->ConsumeScreenshotKey()) << "one press, one picture";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    window->HandleEvent(quit);
    EXPECT_TRUE(window->closeRequested());
    window->ClearCloseRequest();
}

} // namespace
