#pragma once
// Runs the real `tolvex` binary as a player would, capturing what it prints.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A private folder under the system temp dir, removed when the object goes.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolvex-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string{};
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// `args` is passed through the shell; quote what needs it. HOME and the XDG folders point into
// `home`, so a test never touches the user's profile or log.
inline ProgramResult RunTolvex(const std::string& args, const TempDir& home, const std::string& env = "") {
    const std::string out = home / "stdout.txt";
    const std::string err = home / "stderr.txt";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                            (home / "data") + "' XDG_STATE_HOME='" + (home / "state") + "' " + env + " '" TOLVEX_BINARY "' " + args +
                            " >'" + out + "' 2>'" + err + "' </dev/null";
    ProgramResult r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadWhole(out);
    r.err = ReadWhole(err);
    return r;
}

} // namespace testsupport
