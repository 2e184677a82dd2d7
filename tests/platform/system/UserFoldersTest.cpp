/*
 * Checks where user data and logs go for different settings of HOME and the XDG variables. The
 * environment belongs to the whole process, so each test changes it through an Environment object,
 * which restores the old values when it goes out of scope, even after a failed ASSERT.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <pwd.h>
#include <unistd.h>

#include "platform/system/UserFolders.h"

using engine::UserFolders;

namespace {

// Sets or unsets environment variables for one test and puts them back afterwards.
class Environment {
public:
    ~Environment() {
        // Undoing in reverse matters when a variable was set twice. If A was unset, then 1, then
        // 2, the saved values are "unset" and 1; going backwards applies 1 and then unsets A, as
        // it was at the start.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
    }
    void Set(const std::string& name, std::optional<std::string> value) {
        const char* old = std::getenv(name.c_str());
        // Copies the old value before Apply runs, since changing the environment can invalidate
        // the pointer from getenv. An empty optional means the variable was not set, which differs
        // from being set to an empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace

TEST(UserFolders, FollowTheXdgVariablesWhenTheyAreAbsolute) {
    Environment env;
    env.Set("HOME", "/home/racer");
    env.Set("XDG_DATA_HOME", "/data/xdg");
    env.Set("XDG_STATE_HOME", "/state/xdg");
    EXPECT_EQ(UserFolders::DataHome(), "/data/xdg/tolvex");
    EXPECT_EQ(UserFolders::StateHome(), "/state/xdg/tolvex");
    EXPECT_EQ(UserFolders::DefaultProfilePath(), "/data/xdg/tolvex/profile.db");
    EXPECT_EQ(UserFolders::DefaultLogPath(), "/state/xdg/tolvex/tolvex.log");
}

TEST(UserFolders, RelativeEmptyOrMissingXdgValuesFallBackToHome) {
    const std::vector<std::optional<std::string>> unusable = {std::nullopt, "", "relative/data"};
    for (const auto& value : unusable) {
        SCOPED_TRACE(value ? "\"" + *value + "\"" : "unset");
        // Created inside the loop, so each case starts from the original environment.
        Environment env;
        env.Set("HOME", "/home/racer");
        env.Set("XDG_DATA_HOME", value);
        env.Set("XDG_STATE_HOME", value);
        EXPECT_EQ(UserFolders::DefaultProfilePath(), "/home/racer/.local/share/tolvex/profile.db");
        EXPECT_EQ(UserFolders::DefaultLogPath(), "/home/racer/.local/state/tolvex/tolvex.log");
    }
}

TEST(UserFolders, WithoutHomeTheAccountsHomeFolderIsUsed) {
    Environment env;
    env.Set("HOME", std::nullopt);
    env.Set("XDG_DATA_HOME", std::nullopt);
    // The expected folder comes from the system's account entry for the current user, so the test
    // does not depend on who runs it.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(UserFolders::Home(), account->pw_dir);
    EXPECT_EQ(UserFolders::DataHome(), std::string(account->pw_dir) + "/.local/share/tolvex");
}
