#pragma once
// The game's diagnostic log: three levels, never shown to the player. Lines go to standard
// error, to a log file when the game runs for real, and to every open capture (tests and the
// headless report read those).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Information, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Also write every line to this file (appending). Returns false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Lines to standard error: on by default; tests and quiet runs switch it off.
    static void SetConsole(bool on);
    static bool Console();
};

// Collects every line written while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

} // namespace engine
