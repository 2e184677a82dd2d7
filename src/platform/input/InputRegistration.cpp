/*
 * Builds the list of key names in numeric order, so a name's index is the value of its key.
 */
#include "platform/input/InputRegistration.h"

#include "platform/core/Registry.h"
#include "platform/input/KeyCode.h"

namespace engine {

void RegisterInputTypes() {
    std::vector<std::string> names;
    for (int i = 0; i < kKeyCodeCount; ++i) names.emplace_back(KeyCodeName(static_cast<KeyCode>(i)));
    EnumNames::Declare(typeid(KeyCode), std::move(names));
}

} // namespace engine
