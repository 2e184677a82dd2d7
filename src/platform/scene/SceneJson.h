#pragma once
// Reading scene and template files: the file, its JSON, and the one-line faults the loader
// reports. A fault names the file, then the object path and the field where they apply.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Registry.h"

namespace engine {

class GameObject;

// A load that cannot go on; `what()` is the whole message.
class LoadFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<file>: object "<path>": field "<field>": <problem>", leaving out the parts that are empty.
std::string FaultText(std::string_view file, std::string_view objectPath, std::string_view field,
                      std::string_view problem);

// The parsed contents of `path`; `display` is the name used in messages. Throws LoadFault for a
// missing or unreadable file and for a syntax error (with its line and column).
Json ReadJsonFile(const std::string& path, const std::string& display);

// Parses `text`; a syntax error becomes "<display>: line L, column C: <what is wrong>".
Json ParseJsonText(const std::string& text, const std::string& display);

// The first key of `object` that is not in `allowed`, or "" when all are known.
// Empties `value` from its leaves up. The library's own teardown moves every value of a
// document onto a stack of its own first, which costs a large document as much again as
// reading it did.
void ReleaseJson(Json& value, int depth = 0);

std::string UnknownKey(const Json& object, std::initializer_list<std::string_view> allowed);

} // namespace engine
