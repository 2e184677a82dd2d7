#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ProfileWriterScheme.h"
#include "platform/prefs/TempFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One profile_writer child and the indices it has acknowledged on its stdout.
class Writer {
public:
    Writer(const std::string& path, int round) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string program = std::string(TOLVEX_TEST_HELPERS_DIR) + "/profile_writer";
        std::string roundText = std::to_string(round);
        std::string count = "100000000";
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                        roundText.data(), count.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Writer() {
        if (pid_ > 0) Kill();
        if (out_ >= 0) close(out_);
    }

    bool started() const { return pid_ > 0; }
    int last() const { return last_; }
    bool inOrder() const { return inOrder_; }

    // Reads acknowledgements until `until`, or only until the first one when `firstOnly`.
    void ReadUntil(Clock::time_point until, bool firstOnly = false) {
        while (Clock::now() < until && !(firstOnly && last_ >= 0)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) > 0 && !ReadSome()) return;
        }
    }

    // Kills the child and collects whatever it printed before dying; true when SIGKILL ended it.
    bool Kill() {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        while (ReadSome()) {
        }
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    // Reads what is there; false at end of file. Only whole lines count: a half-printed index
    // may still be acknowledged, so it is merely not claimed.
    bool ReadSome() {
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return n < 0 && errno == EINTR;
        pending_.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            const int index = std::stoi(pending_.substr(0, end));
            inOrder_ = inOrder_ && index == last_ + 1;
            last_ = index;
            pending_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int last_ = -1;
    bool inOrder_ = true;
    std::string pending_;
};

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

} // namespace

// Killed at random moments, a writer never loses a write it acknowledged, and the file it
// leaves behind opens cleanly, with at most the one unacknowledged write in flight beyond.
TEST(PreferenceStore, EveryAcknowledgedWriteSurvivesSigkill) {
    TempFolder dir;
    const std::string path = dir / "profile.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> runFor(0, 150);

    constexpr int kRounds = 6;
    std::vector<int> acknowledged;
    for (int round = 0; round < kRounds; ++round) {
        Writer writer(path, round);
        ASSERT_TRUE(writer.started());
        // The first round may die anywhere, even while the file is being created; the others
        // are killed only once they are writing.
        if (round > 0) writer.ReadUntil(Clock::now() + std::chrono::seconds(20), true);
        writer.ReadUntil(Clock::now() + std::chrono::milliseconds(runFor(rng)));
        ASSERT_TRUE(writer.Kill()) << "the writer stopped by itself in round " << round;
        EXPECT_TRUE(writer.inOrder());
        if (round > 0) {
            EXPECT_GE(writer.last(), 0) << "round " << round << " never wrote";
        }
        acknowledged.push_back(writer.last());
    }

    engine::LogCapture log;
    auto store = engine::PreferenceStore::OpenFile(path);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    ASSERT_FALSE(store->InMemory());
    const auto entries = store->Entries();
    for (int round = 0; round < kRounds; ++round) {
        int missing = 0;
        for (int i = 0; i <= acknowledged[round]; ++i) missing += !profile_writer::Holds(*store, round, i);
        EXPECT_EQ(missing, 0) << "of " << acknowledged[round] + 1 << " in round " << round;
        // The write in flight at the kill is either complete or absent, never garbled.
        const int inFlight = acknowledged[round] + 1;
        if (store->HasKey(profile_writer::Key(round, inFlight))) {
            EXPECT_TRUE(profile_writer::Holds(*store, round, inFlight));
        }
        const std::string prefix = profile_writer::RoundPrefix(round);
        const auto written = std::count_if(entries.begin(), entries.end(),
                                           [&](const auto& e) { return e.key.rfind(prefix, 0) == 0; });
        EXPECT_LE(written, inFlight + 1) << "round " << round;
    }
    store.reset();
    EXPECT_EQ(IntegrityCheck(path), "ok");
    EXPECT_TRUE(dir.FilesStartingWith("profile.db.damaged-").empty());
}
