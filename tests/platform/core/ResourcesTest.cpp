/*
 * Loads texts from a throwaway asset folder and splits them into lines. A name is resolved below
 * the texts folder with .txt added. A missing text is a quiet empty result, while a refused name
 * or an unreadable file also logs one error, and the tests tell the two apart by counting log
 * lines.
 */
#include "platform/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() /
                ("tolvex-resources-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "texts" / "lists");
        // The root is global, so the old one is saved before it is replaced and put back in
        // TearDown.
        previousRoot_ = Resources::AssetRoot();
        Resources::SetAssetRoot(root_.string());
    }
    void TearDown() override {
        Resources::SetAssetRoot(previousRoot_);
        fs::remove_all(root_);
    }
    // Binary mode keeps the bytes as given, line endings included. The folder must already exist.
    void Write(const fs::path& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }

    fs::path root_;
    std::string previousRoot_;
};

std::vector<std::string> Lines(std::string text) {
    StringReader reader(std::move(text));
    std::vector<std::string> lines;
    while (auto line = reader.ReadLine()) lines.push_back(*line);
    return lines;
}

TEST_F(ResourcesTest, LoadsTextByNameWithoutByteOrderMark) {
    Write("texts/RacerNames.txt", "\xEF\xBB\xBFMika\r\nJonas\r\n");
    Write("texts/lists/Empty.txt", "");
    LogCapture log;

    auto names = Resources::LoadText("RacerNames");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->name, "RacerNames");
    // The three mark bytes are gone, but the line endings are left for the reader to deal with.
    EXPECT_EQ(names->text, "Mika\r\nJonas\r\n");

    auto empty = Resources::LoadText("lists/Empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, "");

    EXPECT_FALSE(Resources::LoadText("Missing"));
    EXPECT_FALSE(Resources::LoadText("racernames")); // names are case-sensitive
    EXPECT_TRUE(log.lines().empty()); // absence is the caller's to report
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheTextsFolder) {
    // A file the bad names would reach if they were followed.
    Write("Secret.txt", "secret");
    Write("texts/Plain.txt", "plain");
    const char* badNames[] = {
        "", "../Secret", "lists/../../Secret", "..", "/etc/hostname", "lists//Plain",
        "./Plain", "lists\\..\\..\\Secret",
    };
    for (const char* name : badNames) {
        // A fresh capture for each name makes the count of 1 apply to that name alone.
        LogCapture log;
        EXPECT_FALSE(Resources::LoadText(name)) << name;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << name;
    }
    std::string absolute = (root_ / "texts" / "Plain").string();
    EXPECT_FALSE(Resources::LoadText(absolute));
}

TEST_F(ResourcesTest, UnreadableResourceIsOneError) {
    // A folder with a text's name exists but can't be read as a file, so it is an error and not an
    // absence.
    fs::create_directories(root_ / "texts" / "Folder.txt");
    LogCapture log;
    EXPECT_FALSE(Resources::LoadText("Folder"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(StringReader, SplitsOnEveryLineEnding) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("a\nb\r\nc"), (V{"a", "b", "c"}));
    // A line ending closes its line and doesn't open an empty one after it.
    EXPECT_EQ(Lines("a\n"), (V{"a"}));
    EXPECT_EQ(Lines("a\r\n\r\nb\n"), (V{"a", "", "b"}));
    // \r\n is one ending, but \n\r is two, hence the empty line.
    EXPECT_EQ(Lines("a\rb\n\rc"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(Lines("\n"), (V{""}));
    EXPECT_EQ(Lines(""), V{});
    EXPECT_EQ(Lines("last\r"), (V{"last"}));
}

TEST(StringReader, PeekDoesNotConsume) {
    StringReader reader("x\n\xC3\xA9");
    EXPECT_EQ(reader.Peek(), 'x');
    EXPECT_EQ(reader.ReadLine(), "x");
    // Bytes come back unsigned, 195 here, which leaves -1 free to mean the end.
    EXPECT_EQ(reader.Peek(), 0xC3);
    EXPECT_EQ(reader.ReadToEnd(), "\xC3\xA9");
    EXPECT_EQ(reader.Peek(), -1);
    EXPECT_EQ(reader.ReadLine(), std::nullopt);
}

} // namespace
} // namespace engine
