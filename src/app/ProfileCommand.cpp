/*
 * Runs one profile action on a store opened just for this call; results go to standard output,
 * refusals to standard error with status 2. The store is also made the current PlayerPrefs,
 * because `set` writes through that global, while the other actions use the store directly.
 */
#include "app/ProfileCommand.h"

#include <iostream>

#include "app/ProfileValues.h"
#include "platform/prefs/PlayerPrefs.h"

namespace tolvex::app {

int RunProfileCommand(const Options& options, const std::string& profilePath) {
    auto store = engine::PreferenceStore::OpenFile(profilePath);
    engine::PlayerPrefs::Use(store.get());
    // Declared after `store`, so it is destroyed first: on every return PlayerPrefs lets go of the
    // pointer before the store is freed.
    struct Release {
        ~Release() { engine::PlayerPrefs::Use(nullptr); }
    } release;
    std::string error;
    switch (options.profileAction) {
    case ProfileAction::List:
        for (auto& e : store->Entries())
            std::cout << e.key << "\t" << engine::PreferenceKindName(e.kind) << "\t" << e.value << "\n";
        return 0;
    case ProfileAction::Get:
        if (auto text = ProfileValueText(*store, options.profileKey, error)) {
            std::cout << *text << "\n";
            return 0;
        }
        std::cerr << "tolvex: " << error << std::endl;
        return 2;
    case ProfileAction::Set:
        if (auto value = ParseProfileValue(options.profileKey, options.profileValue, error)) {
            StoreProfileValue(options.profileKey, *value);
            return 0;
        }
        std::cerr << "tolvex: " << error << std::endl;
        return 2;
    case ProfileAction::Reset:
        store->DeleteAll();
        std::cout << "Profile reset: " << store->Path() << "\n";
        return 0;
    case ProfileAction::None: break;
    }
    return 0;
}

} // namespace tolvex::app
