#pragma once
// Opening the profile's SQLite database: telling our own files from new, foreign and damaged
// ones, and setting up a connection for one durable write per call.
#include <array>
#include <string>

#include "platform/prefs/SqliteHandles.h"

namespace engine {

// Marks a database as a profile of this game; a file with any other id is not ours.
constexpr int kProfileApplicationId = 0x544C5658; // "TLVX"
constexpr int kProfileSchemaVersion = 1;

enum class ProfileOpenStatus {
    Ready,   // ours (or new) and set up
    Damaged, // not a database, fails its check, or belongs to something else: set it aside
    Failed,  // cannot be used now (no access, locked by another run): leave it alone
};

struct ProfileOpenResult {
    ProfileOpenStatus status = ProfileOpenStatus::Failed;
    SqliteConnection db;
    std::string reason; // why it is damaged or failed, for the log
};

// `path` empty opens a private in-memory database.
ProfileOpenResult OpenProfileDatabase(const std::string& path);

// The sidecar files SQLite keeps beside a database; they move with it.
inline constexpr std::array<const char*, 3> kProfileSidecars = {"-wal", "-shm", "-journal"};

} // namespace engine
