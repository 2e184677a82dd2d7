/*
 * Keeps one screen size and full-screen flag for the whole program, with each side at least 1 so
 * that dividing by it stays defined.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace engine {

namespace {
int screenWidth = 1280;
int screenHeight = 720;
bool screenFull = false;
} // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
bool Screen::fullScreen() { return screenFull; }

void Screen::SetSize(int width, int height) {
    screenWidth = std::max(1, width);
    screenHeight = std::max(1, height);
}

void Screen::SetFullScreen(bool on) { screenFull = on; }

} // namespace engine
