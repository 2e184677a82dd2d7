/*
 * Takes screenshots through the renderer and checks the files they leave. A request only notes the
 * wish; the picture is written by the Frame that follows, so each test requests, draws and then
 * looks. SetUp provides a red background with a blue bar low in the view.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stb_image.h>

#include "GlFixture.h"
#include "platform/core/Log.h"
#include "support/RunProgram.h"

using namespace engine;
using namespace rendertest;

namespace {

class Screenshots : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be tested for
        // here before drawing objects are made.
        if (IsSkipped()) return;
        Camera& c = CameraAt({0, 0, 0});
        c.clearFlags = CameraClearFlags::SolidColor;
        c.backgroundColor = Color(1, 0, 0, 1);
        Solid(Object("Box", {0, -1.5f, 6}), MeshBuilder::Box({20, 1, 1}), Color(0, 0, 1, 1)).sharedMaterial()->unlit = true;
    }
    testsupport::TempDir temp;
};

TEST_F(Screenshots, APngOfTheWholeFrameTheRightWayUp) {
    const std::string path = (temp.path() / "shots" / "frame.png").string();
    renderer->RequestScreenshot(path);
    Frame();
    ASSERT_TRUE(renderer->lastScreenshotSaved());
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // Top row red background; the blue bar sits below the middle, as on screen.
    EXPECT_EQ(data[0], 255);
    // Screen y counts up from the bottom while PNG rows count down from the top, hence the flip: a
    // y of 0 is row kHeight - 1.
    const int barRow = kHeight - 1 - static_cast<int>(Camera::allCameras()[0]->WorldToScreenPoint({0, -1.5f, 6}).y);
    EXPECT_GT(barRow, kHeight / 2);
    // Four bytes a pixel were asked of stbi_load, so + 2 picks blue.
    EXPECT_EQ(data[(barRow * kWidth + kWidth / 2) * 4 + 2], 255);
    stbi_image_free(data);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(Screenshots, WithoutAPathTheyGoToTheDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    renderer->RequestScreenshot();
    Frame();
    renderer->RequestScreenshot();
    Frame();
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    const auto folder = temp.path() / "tolvex" / "screenshots";
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) files += e.path().extension() == ".png";
    EXPECT_EQ(files, 2) << "two shots in one second get two names";
}

TEST_F(Screenshots, AnUnwritablePlaceIsOneErrorAndTheGameGoesOn) {
    // A plain file standing where the path needs a folder, so the shot cannot be written.
    const auto blocker = temp.path() / "file";
    { std::ofstream(blocker) << "x"; }
    LogCapture log;
    renderer->RequestScreenshot((blocker / "shot.png").string());
    Frame();
    EXPECT_FALSE(renderer->lastScreenshotSaved());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "a failed shot is not retried every frame";
}

} // namespace
