/*
 * Turns key codes into names and back through one table, filled from the same list as the enum, so
 * a code's value is its index.
 */
#include "platform/input/KeyCode.h"

#include <array>

namespace engine {

namespace {
constexpr std::array<const char*, kKeyCodeCount> kNames = {
#define TOLVEX_KEY_NAME(name) #name,
    TOLVEX_KEY_CODES(TOLVEX_KEY_NAME)
#undef TOLVEX_KEY_NAME
};
} // namespace

const char* KeyCodeName(KeyCode key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCodeCount ? kNames[static_cast<std::size_t>(i)] : "None";
}

// Matches whole names, case included: "leftshift" finds nothing.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (name == kNames[static_cast<std::size_t>(i)]) return static_cast<KeyCode>(i);
    return std::nullopt;
}

} // namespace engine
