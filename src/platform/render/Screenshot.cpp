/*
 * Names PNG files by local time and writes RGBA pixels to them. NextDefaultPath only picks a free
 * name and creates nothing, while WritePng makes the folder, writes a partial file and renames it.
 * File system errors come back through error codes and the `error` text.
 */
#include "platform/render/Screenshot.h"

#include <ctime>
#include <filesystem>

#include <stb_image_write.h>

#include "platform/system/UserFolders.h"

namespace engine {

std::string Screenshot::DefaultFolder() { return (std::filesystem::path(UserFolders::DataHome()) / "screenshots").string(); }

std::string Screenshot::NextDefaultPath() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path folder(DefaultFolder());
    std::filesystem::path path = folder / (std::string("tolvex-") + stamp + ".png");
    std::error_code ec;
    // The plain name counts as the first, so numbering starts at 2. If the existence check itself
    // fails, it returns false and the loop ends.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder / (std::string("tolvex-") + stamp + "-" + std::to_string(n) + ".png");
    return path.string();
}

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                          std::string& error) {
    // The cast makes the product a size_t, so large sizes do not overflow int. A 2x2 picture needs
    // exactly 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = "no picture to save";
        return false;
    }
    const std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot make folder " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Written beside the target and renamed, so that a full disk never leaves half a picture
    // under the final name.
    const std::string partial = path + ".part";
    if (!stbi_write_png(partial.c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::filesystem::remove(partial, ec);
        error = "cannot write " + path;
        return false;
    }
    // Replaces an existing file of that name in one step on POSIX systems.
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace engine
