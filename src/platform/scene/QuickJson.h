#pragma once
// A quick reader for the plain JSON the game's own scene and template files are written in.
// The general parser checks and remembers every character it reads and was the larger part of
// loading a race; this one walks the text with a pointer and builds the same values.
#include <optional>
#include <string_view>

#include "platform/core/Registry.h"

namespace engine {

// The value `text` holds, equal in every respect (kinds of number included) to what the
// general parser makes of it; nothing when the text has anything this reader leaves to the
// general parser: a syntax error, escapes other than the common ones, bytes outside ASCII,
// integers past 64 bits, very deep nesting.
std::optional<Json> QuickParseJson(std::string_view text);

} // namespace engine
