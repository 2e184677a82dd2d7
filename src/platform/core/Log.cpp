/*
 * Fans each log line out to the open captures, then standard error, then the log file. The level
 * shorthands all go through Write, which reads one shared state that the captures, the console
 * switch and the file calls change. Nothing here locks, and the spdlog loggers are the
 * single-threaded kind, so calls must come from one thread.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <memory>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct LogState {
    // Not owned: each capture adds itself on construction and removes itself on destruction.
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleOn = true;
};

LogState& State() {
    // Built on first use, so logging works even during static initialisation.
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Information: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Information: return "information";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "information";
}

void Log::Info(std::string_view text) { Write(LogLevel::Information, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Captures get the line even with the console off.
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
    if (s.consoleOn) {
        if (!s.console) {
            s.console = spdlog::stderr_logger_st("tolvex-console");
            s.console->set_pattern("[%l] %v");
        }
        // The text goes in as an argument, so braces in it are not parsed as a format.
        s.console->log(ToSpd(level), "{}", text);
    }
    if (s.file) {
        s.file->log(ToSpd(level), "{}", text);
        s.file->flush();
    }
}

bool Log::OpenFile(const std::string& path) {
    // spdlog throws on a duplicate logger name, so the old one must go first; a failed open
    // therefore leaves no file log.
    CloseFile();
    try {
        State().file = spdlog::basic_logger_st("tolvex-file", path);
        State().file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void Log::CloseFile() {
    if (State().file) {
        // spdlog's registry also holds the logger; the file closes only once both references are
        // gone.
        spdlog::drop("tolvex-file");
        State().file.reset();
    }
}

void Log::SetConsole(bool on) { State().consoleOn = on; }
bool Log::Console() { return State().consoleOn; }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    // Matches the whole line, not a part of it.
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.level == level; }));
}

} // namespace engine
