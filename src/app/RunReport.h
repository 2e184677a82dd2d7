#pragma once
// The JSON report of a headless run: what ran, what the profile gained and what was logged.
// Game subsystems add their own sections (the race adds settings, racers and HUD texts).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace tolvex::app {

class RunReport {
public:
    RunReport();
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // Called with the report object just before it is written.
    using Section = std::function<void(nlohmann::ordered_json&)>;
    void AddSection(Section section) { sections_.push_back(std::move(section)); }

    nlohmann::ordered_json Build(const std::string& scene, std::uint64_t seed, double simulatedSeconds) const;
    // "-" writes to standard output. Returns false (and logs why) when the file cannot be written.
    static bool Write(const nlohmann::ordered_json& report, const std::string& path);

private:
    engine::LogCapture log_;
    std::vector<std::string> writtenKeys_; // in order of first write
    std::vector<Section> sections_;
};

} // namespace tolvex::app
