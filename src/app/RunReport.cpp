/*
 * Gathers what a headless run leaves behind and turns it into JSON. From construction on, a write
 * observer on PlayerPrefs notes which profile keys change, while the log capture member collects
 * messages, so the object has to exist before the run it reports on. Build then joins the basic
 * facts, the added sections, the profile and the log, and Write sends the result to a file or to
 * standard output.
 */
#include "app/RunReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/core/TextFormat.h"
#include "platform/prefs/PlayerPrefs.h"

namespace tolvex::app {

RunReport::RunReport() {
    // The observer holds this object's address, so the destructor has to remove it.
    engine::PlayerPrefs::SetWriteObserver([this](const std::string& key) {
        // A key written again keeps its first place and is not listed twice.
        if (std::find(writtenKeys_.begin(), writtenKeys_.end(), key) == writtenKeys_.end()) writtenKeys_.push_back(key);
    });
}

RunReport::~RunReport() { engine::PlayerPrefs::SetWriteObserver(nullptr); }

nlohmann::ordered_json RunReport::Build(const std::string& scene, std::uint64_t seed, double simulatedSeconds) const {
    nlohmann::ordered_json r;
    r["scene"] = scene;
    r["seed"] = seed;
    r["simulatedSeconds"] = simulatedSeconds;
    // Sections run before "profile" and "log" are assigned, so a section that used either name
    // would be overwritten.
    for (auto& s : sections_) s(r);

    nlohmann::ordered_json profile = nlohmann::ordered_json::object();
    auto& store = engine::PlayerPrefs::Current();
    for (const std::string& key : writtenKeys_) {
        // Only the keys were noted during the run; the values are read here, so the report shows
        // the last one written.
        auto entry = store.Find(key);
        if (!entry) {
            profile[key] = nullptr; // written, then deleted
            continue;
        }
        switch (entry->kind) {
        case engine::PreferenceKind::Int: profile[key] = store.GetInt(key); break;
        // A float shows as its shortest text (0.1, not 0.10000000149011612).
        case engine::PreferenceKind::Float: profile[key] = std::stod(engine::Text::General(store.GetFloat(key))); break;
        case engine::PreferenceKind::String: profile[key] = store.GetString(key); break;
        }
    }
    r["profile"] = profile;

    nlohmann::ordered_json log = nlohmann::ordered_json::array();
    for (auto& line : log_.lines()) log.push_back({{"level", engine::LogLevelName(line.level)}, {"text", line.text}});
    r["log"] = log;
    return r;
}

bool RunReport::Write(const nlohmann::ordered_json& report, const std::string& path) {
    const std::string text = report.dump(2) + "\n";
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open leaves the stream in its failed state, so this one test covers it as well.
    if (!out) {
        engine::Log::Error("Cannot write the report to '" + path + "'");
        return false;
    }
    return true;
}

} // namespace tolvex::app
