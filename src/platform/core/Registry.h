#pragma once
// The field registry: every component type and plain record type lists its fields once, by
// name. Scene files set fields through it, and copying a template copies exactly these fields
// (runtime state starts fresh in the copy, as it does when a scene loads).
#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Resources.h"

namespace engine {

using Json = nlohmann::json;

// A value in a scene file that does not fit its field. The loader adds file, object and field.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field reader needs from the scene loader: object references are resolved after every
// object of the file exists, so they may point forward.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // `value` is an object path ("Track/Route") or {"template": "file.json"}; `assign` receives
    // the object once resolved (null for a JSON null). Throws FieldError on a bad form.
    virtual void ResolveObject(const Json& value, std::function<void(GameObject*)> assign) = 0;
};

// Maps every object of a copied tree to its copy.
class RemapContext {
public:
    explicit RemapContext(const std::unordered_map<const GameObject*, GameObject*>& map) : map_(map) {}
    GameObject* Map(GameObject* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }
    Component* Map(Component* original) const;

private:
    const std::unordered_map<const GameObject*, GameObject*>& map_;
};

struct FieldInfo {
    std::string name;
    std::function<void(void* target, const Json& value, ReadContext& ctx)> read;
    std::function<void(void* target, const void* source)> copy;
    std::function<void(void* target, const RemapContext& ctx)> remap;
    std::function<Json(const void* target)> write;
};

// A named void() operation of a component type that scene files may bind to a UI event (a
// button's click, a slider's change), so that menus wire themselves in data.
struct ActionInfo {
    std::string name;
    std::function<void(Component&)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create; // empty for records
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;
    const FieldInfo* FindField(std::string_view fieldName) const;
    const ActionInfo* FindAction(std::string_view actionName) const;
};

// Names for an enumeration, so that scene files may write "Circuit" as well as 0.
class EnumNames {
public:
    static void Declare(std::type_index type, std::vector<std::string> names);
    static const std::vector<std::string>* Find(std::type_index type);
};

class Registry;

template <typename T> struct FieldCodec;

template <typename T>
class TypeBuilder {
public:
    TypeBuilder(TypeInfo& info) : info_(info) {}
    template <typename F> TypeBuilder& Field(std::string name, F T::*member);
    TypeBuilder& Action(std::string name, void (T::*method)()) {
        info_.actions.push_back({std::move(name), [method](engine::Component& c) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& Get();

    template <typename T> TypeBuilder<T> Component(std::string name) {
        static_assert(std::is_base_of_v<engine::Component, T>);
        TypeInfo& info = Add(std::move(name), typeid(T));
        info.create = []() -> std::unique_ptr<engine::Component> {
            auto component = std::make_unique<T>();
            engine::Component::NoteClass(*component);
            return component;
        };
        return TypeBuilder<T>(info);
    }
    template <typename T> TypeBuilder<T> Record(std::string name) { return TypeBuilder<T>(Add(std::move(name), typeid(T))); }

    // By full name ("Managers.RaceManager") or by a short name that only one type has.
    const TypeInfo* FindComponent(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // Copies every registered field of `source` into `target` (same type), then remaps the
    // references through `ctx`.
    void CopyFields(const TypeInfo& type, void* target, const void* source) const;
    void RemapFields(const TypeInfo& type, void* target, const RemapContext& ctx) const;

private:
    TypeInfo& Add(std::string name, std::type_index type);
    void IndexNames() const;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    // Component types by full and by short name, for the loader's thousand lookups a scene;
    // rebuilt on the first lookup after a registration. A short name two types share maps
    // to null.
    mutable std::unordered_map<std::string_view, const TypeInfo*> byName_, byShortName_;
    mutable bool namesIndexed_ = false;
};

// ---- codecs ---------------------------------------------------------------------------------

std::string JsonKind(const Json& v);

template <typename T> struct FieldCodec {
    static_assert(std::is_enum_v<T>, "no scene-file codec for this field type");
    static void Read(const Json& v, T& out, ReadContext&) {
        if (v.is_number_integer()) {
            // With a name table the valid values are known; anything else is a typo in the data.
            const auto* names = EnumNames::Find(typeid(T));
            const long long i = v.get<long long>();
            if (names ? (i < 0 || i >= static_cast<long long>(names->size())) : (i < INT_MIN || i > INT_MAX))
                throw FieldError("enumeration value " + std::to_string(i) + " out of range");
            out = static_cast<T>(static_cast<int>(i));
            return;
        }
        if (v.is_string()) {
            if (auto* names = EnumNames::Find(typeid(T))) {
                for (std::size_t i = 0; i < names->size(); ++i)
                    if ((*names)[i] == v.get<std::string>()) {
                        out = static_cast<T>(i);
                        return;
                    }
                throw FieldError("unknown value \"" + v.get<std::string>() + "\"");
            }
        }
        throw FieldError("expected an enumeration value, found " + JsonKind(v));
    }
    static void Remap(T&, const RemapContext&) {}
    static Json Write(const T& v) {
        if (auto* names = EnumNames::Find(typeid(T))) {
            auto i = static_cast<std::size_t>(v);
            if (i < names->size()) return (*names)[i];
        }
        return static_cast<int>(v);
    }
};

template <> struct FieldCodec<bool> {
    static void Read(const Json& v, bool& out, ReadContext&);
    static void Remap(bool&, const RemapContext&) {}
    static Json Write(const bool& v) { return v; }
};
template <> struct FieldCodec<int> {
    static void Read(const Json& v, int& out, ReadContext&);
    static void Remap(int&, const RemapContext&) {}
    static Json Write(const int& v) { return v; }
};
template <> struct FieldCodec<float> {
    static void Read(const Json& v, float& out, ReadContext&);
    static void Remap(float&, const RemapContext&) {}
    static Json Write(const float& v) { return v; }
};
template <> struct FieldCodec<double> {
    static void Read(const Json& v, double& out, ReadContext&);
    static void Remap(double&, const RemapContext&) {}
    static Json Write(const double& v) { return v; }
};
template <> struct FieldCodec<std::string> {
    static void Read(const Json& v, std::string& out, ReadContext&);
    static void Remap(std::string&, const RemapContext&) {}
    static Json Write(const std::string& v) { return v; }
};
template <> struct FieldCodec<Vector2> {
    static void Read(const Json& v, Vector2& out, ReadContext&);
    static void Remap(Vector2&, const RemapContext&) {}
    static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
};
template <> struct FieldCodec<Vector3> {
    static void Read(const Json& v, Vector3& out, ReadContext&);
    static void Remap(Vector3&, const RemapContext&) {}
    static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
};
// Colours: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Vector4> {
    static void Read(const Json& v, Vector4& out, ReadContext&);
    static void Remap(Vector4&, const RemapContext&) {}
    static Json Write(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations: Euler degrees [x, y, z].
template <> struct FieldCodec<Quaternion> {
    static void Read(const Json& v, Quaternion& out, ReadContext&);
    static void Remap(Quaternion&, const RemapContext&) {}
    static Json Write(const Quaternion& v);
};

// Text resources: the value is the resource name (texts/NAME.txt under the asset root); null
// leaves the field empty.
template <> struct FieldCodec<TextAsset> {
    static void Read(const Json& v, TextAsset& out, ReadContext&);
    static void Remap(TextAsset&, const RemapContext&) {}
    static Json Write(const TextAsset& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
};

template <typename T> struct FieldCodec<Ref<T>> {
    static void Read(const Json& v, Ref<T>& out, ReadContext& ctx) {
        ctx.ResolveObject(v, [&out](GameObject* o) {
            if (!o) {
                out.reset();
                return;
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                out = Ref<T>(o);
            } else {
                T* c = o->GetComponent<T>();
                if (!c) {
                    const TypeInfo* info = Registry::Get().Find(typeid(T));
                    throw FieldError("object \"" + o->Path() + "\" has no " +
                                     (info ? info->name : std::string("component of the field's type")));
                }
                out = Ref<T>(c);
            }
        });
    }
    static void Remap(Ref<T>& v, const RemapContext& ctx) {
        if (!v) return;
        if constexpr (std::is_same_v<T, GameObject>) {
            v = Ref<T>(ctx.Map(v.get()));
        } else {
            v = Ref<T>(static_cast<T*>(ctx.Map(static_cast<engine::Component*>(v.get()))));
        }
    }
    static Json Write(const Ref<T>& v) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return v->Path();
        else return v->gameObject().Path();
    }
};

template <typename T> struct FieldCodec<std::vector<T>> {
    static void Read(const Json& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) throw FieldError("expected an array, found " + JsonKind(v));
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<T>::Read(v[i], out[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static void Remap(std::vector<T>& v, const RemapContext& ctx) {
        for (auto& e : v) FieldCodec<T>::Remap(e, ctx);
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

// Plain records (a struct registered with Registry::Record) read from a JSON object by field.
void ReadRecord(const TypeInfo& type, void* target, const Json& v, ReadContext& ctx);
Json WriteRecord(const TypeInfo& type, const void* target);

template <typename T>
concept RegisteredRecord = std::is_class_v<T> && requires { typename T::IsRecord; };

template <RegisteredRecord T> struct FieldCodec<T> {
    static const TypeInfo& Info() {
        const TypeInfo* info = Registry::Get().Find(typeid(T));
        if (!info) throw FieldError("record type is not registered");
        return *info;
    }
    static void Read(const Json& v, T& out, ReadContext& ctx) { ReadRecord(Info(), &out, v, ctx); }
    static void Remap(T& v, const RemapContext& ctx) { Registry::Get().RemapFields(Info(), &v, ctx); }
    static Json Write(const T& v) { return WriteRecord(Info(), &v); }
};

template <typename T>
template <typename F>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* t, const Json& v, ReadContext& ctx) { FieldCodec<F>::Read(v, static_cast<T*>(t)->*member, ctx); };
    f.copy = [member](void* t, const void* s) { static_cast<T*>(t)->*member = static_cast<const T*>(s)->*member; };
    f.remap = [member](void* t, const RemapContext& ctx) { FieldCodec<F>::Remap(static_cast<T*>(t)->*member, ctx); };
    f.write = [member](const void* t) { return FieldCodec<F>::Write(static_cast<const T*>(t)->*member); };
    info_.fields.push_back(std::move(f));
    return *this;
}

} // namespace engine
