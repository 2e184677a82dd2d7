#pragma once
// Where the game keeps the player's files, following the XDG base directory rules.
#include <string>

namespace engine {

class UserFolders {
public:
    // $XDG_DATA_HOME/tolvex, or ~/.local/share/tolvex.
    static std::string DataHome();
    // $XDG_STATE_HOME/tolvex, or ~/.local/state/tolvex.
    static std::string StateHome();
    static std::string DefaultProfilePath();
    static std::string DefaultLogPath();
    // $HOME, or the account's home folder when HOME is unset, or "." when neither is known.
    static std::string Home();
};

} // namespace engine
