/*
 * Keeps the table of registered types and moves their fields to and from JSON. Registration fills
 * one process-wide Registry through Add, and lookups then go by C++ type or by component name, the
 * names through an index built on demand. Reading a record runs each JSON member through the codec
 * stored in its FieldInfo, and a FieldError thrown below gains the field's name on its way up.
 * Copying is a two-step job: CopyFields duplicates the values, then RemapFields turns references
 * into the copied tree towards the copies.
 */
#include "platform/core/Registry.h"

#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"

namespace engine {

std::string JsonKind(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

// The result points into the fields vector, so registering another field on this type may
// invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view actionName) const {
    for (auto& a : actions)
        if (a.name == actionName) return &a;
    return nullptr;
}

namespace {
std::unordered_map<std::type_index, std::vector<std::string>>& EnumTable() {
    // A function-local static is built on first use, so names may be declared during another
    // unit's static initialization.
    static std::unordered_map<std::type_index, std::vector<std::string>> table;
    return table;
}

float ReadFloat(const Json& v) {
    if (!v.is_number()) throw FieldError("expected a number, found " + JsonKind(v));
    const double d = v.get<double>();
    // The range is tested on the double, before narrowing: 1e39 is finite there but has no float
    // value.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw FieldError("number out of range");
    return static_cast<float>(d);
}

// Elements beyond the array's length are left as they were, so the caller's defaults stand for
// optional trailing numbers.
template <int N> void ReadFloats(const Json& v, float* out, int minCount) {
    if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > N)
        throw FieldError("expected an array of " + std::to_string(minCount == N ? N : minCount) +
                         (minCount == N ? "" : " to " + std::to_string(N)) + " numbers, found " + JsonKind(v) +
                         (v.is_array() ? " of " + std::to_string(v.size()) : ""));
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = ReadFloat(v[i]);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// A name's position is its enumeration value, and a second declaration for a type replaces the
// whole list.
void EnumNames::Declare(std::type_index type, std::vector<std::string> names) { EnumTable()[type] = std::move(names); }

const std::vector<std::string>* EnumNames::Find(std::type_index type) {
    auto it = EnumTable().find(type);
    return it == EnumTable().end() ? nullptr : &it->second;
}

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

TypeInfo& Registry::Add(std::string name, std::type_index type) {
    // The index keys are views into the type names, so a new or changed name must force a rebuild
    // before the next lookup.
    namesIndexed_ = false;
    auto it = byType_.find(type);
    if (it != byType_.end()) {
        // Registering twice (tests and the app share the registration code) starts afresh.
        it->second->name = std::move(name);
        // The TypeInfo itself is reused, so pointers from earlier lookups stay valid; only its
        // contents are filled anew.
        it->second->fields.clear();
        it->second->actions.clear();
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    TypeInfo& ref = *info;
    byType_[type] = &ref;
    // The vector owns the entries by unique_ptr, so their addresses in byType_ hold when it grows.
    types_.push_back(std::move(info));
    return ref;
}

void Registry::IndexNames() const {
    byName_.clear();
    byShortName_.clear();
    for (auto& t : types_) {
        // Records have no create function and are therefore not found by name, only by type.
        if (!t->create) continue;
        byName_.emplace(t->name, t.get()); // the first of a name wins, as a search in order finds it
        const auto dot = t->name.rfind('.');
        if (dot == std::string::npos) continue;
        auto [it, added] = byShortName_.emplace(std::string_view(t->name).substr(dot + 1), t.get());
        // Of two types ending in ".RaceManager" neither gets the short name. The entry stays as
        // null instead of being erased, so a third such type cannot claim it.
        if (!added) it->second = nullptr;
    }
    namesIndexed_ = true;
}

const TypeInfo* Registry::FindComponent(std::string_view name) const {
    if (!namesIndexed_) IndexNames();
    // A full name wins over an equal short name. An ambiguous short name gives null, just as an
    // unknown one does.
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    auto it = byShortName_.find(name);
    return it == byShortName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// References still point at the source's objects after this; RemapFields must follow to move them.
void Registry::CopyFields(const TypeInfo& type, void* target, const void* source) const {
    for (auto& f : type.fields) f.copy(target, source);
}

void Registry::RemapFields(const TypeInfo& type, void* target, const RemapContext& ctx) const {
    for (auto& f : type.fields) f.remap(target, ctx);
}

Component* RemapContext::Map(Component* original) const {
    if (!original) return nullptr;
    GameObject& src = original->gameObject();
    GameObject* dst = Map(&src);
    // An object outside the copied tree maps to itself, so a reference to its component is kept.
    if (dst == &src) return original;
    // The same type's n-th component on the copy.
    int ordinal = 0;
    for (auto& c : src.components()) {
        if (c.get() == original) break;
        if (typeid(*c) == typeid(*original)) ++ordinal;
    }
    for (auto& c : dst->components())
        if (typeid(*c) == typeid(*original) && ordinal-- == 0) return c.get();
    return nullptr;
}

// Fields missing from the object keep their present values, and those read before an error stay
// changed. Nested errors build a path, such as "points: [2]: expected a number, found a string".
void ReadRecord(const TypeInfo& type, void* target, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) throw FieldError("expected an object for " + type.name + ", found " + JsonKind(v));
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) throw FieldError("unknown field \"" + it.key() + "\" of " + type.name);
        try {
            f->read(target, it.value(), ctx);
        } catch (const FieldError& e) {
            throw FieldError(it.key() + ": " + e.what());
        }
    }
}

Json WriteRecord(const TypeInfo& type, const void* target) {
    Json o = Json::object();
    for (auto& f : type.fields) o[f.name] = f.write(target);
    return o;
}

void FieldCodec<bool>::Read(const Json& v, bool& out, ReadContext&) {
    if (!v.is_boolean()) throw FieldError("expected true or false, found " + JsonKind(v));
    out = v.get<bool>();
}

void FieldCodec<int>::Read(const Json& v, int& out, ReadContext&) {
    if (!v.is_number_integer()) throw FieldError("expected an integer, found " + JsonKind(v));
    // Read wide first, so that 2147483648 is refused instead of being cut down to an int.
    const auto i = v.get<long long>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw FieldError("integer out of range");
    out = static_cast<int>(i);
}

void FieldCodec<float>::Read(const Json& v, float& out, ReadContext&) { out = ReadFloat(v); }

void FieldCodec<double>::Read(const Json& v, double& out, ReadContext&) {
    if (!v.is_number()) throw FieldError("expected a number, found " + JsonKind(v));
    out = v.get<double>();
}

void FieldCodec<std::string>::Read(const Json& v, std::string& out, ReadContext&) {
    if (!v.is_string()) throw FieldError("expected a string, found " + JsonKind(v));
    out = v.get<std::string>();
}

// Writing through &out.x needs the vector's components to be consecutive floats starting at x.
void FieldCodec<Vector2>::Read(const Json& v, Vector2& out, ReadContext&) { ReadFloats<2>(v, &out.x, 2); }
void FieldCodec<Vector3>::Read(const Json& v, Vector3& out, ReadContext&) { ReadFloats<3>(v, &out.x, 3); }

void FieldCodec<Vector4>::Read(const Json& v, Vector4& out, ReadContext&) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each step takes two digits after the '#', and i / 2 picks the component. "#ff8000"
            // gives 1, 128/255 and 0 at i = 0, 2 and 4; alpha keeps its default 1.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                else c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Vector4(c[0], c[1], c[2], c[3]);
                return;
            }
        }
        throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    }
    float c[4] = {0, 0, 0, 1};
    ReadFloats<4>(v, c, 3);
    out = Vector4(c[0], c[1], c[2], c[3]);
}

void FieldCodec<TextAsset>::Read(const Json& v, TextAsset& out, ReadContext&) {
    if (v.is_null()) {
        out = TextAsset{};
        return;
    }
    if (!v.is_string()) throw FieldError("expected a text resource name, found " + JsonKind(v));
    const std::string name = v.get<std::string>();
    // Checked here as well as in LoadText, whose empty result could not tell a refused name from a
    // missing file.
    if (!Resources::IsSafeName(name)) throw FieldError("text resource name \"" + name + "\" refused");
    std::optional<TextAsset> text = Resources::LoadText(name);
    if (!text) throw FieldError("no text resource \"" + name + "\"");
    out = std::move(*text);
}

void FieldCodec<Quaternion>::Read(const Json& v, Quaternion& out, ReadContext&) {
    // Angles go to a local first, so a bad array leaves the rotation unchanged.
    Vector3 e;
    ReadFloats<3>(v, &e.x, 3);
    out = Quat::Euler(e);
}

// Several angle triples describe one rotation, so the angles written may differ from those once
// read.
Json FieldCodec<Quaternion>::Write(const Quaternion& v) {
    const Vector3 e = Quat::ToEuler(v);
    return Json::array({e.x, e.y, e.z});
}

} // namespace engine
