/*
 * Translates between scene-file JSON and shared meshes, textures and materials. Each Read chooses
 * by the kind of value: null clears the field, a string names something, an object describes it,
 * and other kinds throw FieldError. Nested values mostly go through Member, which adds the key to
 * an inner error, and OnlyKeys turns away keys that a form does not know. Primitive shapes share
 * meshes through the map in PrimitivesMade, and the mesh Write searches that same map to recover
 * the shape.
 */
#include "platform/render/RenderFieldCodecs.h"

#include <algorithm>
#include <unordered_map>

#include "platform/render/MeshBuilder.h"
#include "platform/render/ObjFile.h"
#include "platform/render/Texture2D.h"

namespace engine {

namespace {

// Member has no scene context to hand on, so an object reference inside a nested value throws
// instead of being left unresolved.
class NoReferences final : public ReadContext {
public:
    void ResolveObject(const Json&, std::function<void(GameObject*)>) override {
        throw FieldError("an object reference is not allowed here");
    }
};

// The fallback is both the default and the storage the codec reads into, and its type selects the
// codec. A missing key returns it unchanged.
template <typename T> T Member(const Json& object, const char* key, T fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    NoReferences none;
    try {
        FieldCodec<T>::Read(*it, fallback, none);
    } catch (const FieldError& e) {
        // Puts the key in front of the message, so a bad radius is reported as "radius: ..."
        // instead of without its place.
        throw FieldError(std::string(key) + ": " + e.what());
    }
    return fallback;
}

// Makes a misspelt key an error instead of a silent default: {"box": [1, 1, 1], "cells": [2, 2]}
// throws because a box has no "cells".
void OnlyKeys(const Json& object, std::initializer_list<const char*> keys, const char* what) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) == keys.end())
            throw FieldError(std::string("unknown ") + what + " key \"" + it.key() + "\"");
}

// LoadAsset reports failure with null and a text; codecs report it by throwing, so this converts
// one into the other.
std::shared_ptr<Mesh> ObjMesh(const std::string& relative) {
    std::string error;
    auto mesh = ObjFile::LoadAsset(relative, error);
    if (!mesh) throw FieldError(error);
    return mesh;
}

std::shared_ptr<Texture> ImageTexture(const std::string& relative) {
    std::string error;
    auto t = Texture2D::LoadAsset(relative, error);
    if (!t) throw FieldError(error);
    return t;
}

// Primitive meshes of the same shape are one mesh, keyed by their shape's text.
std::unordered_map<std::string, std::weak_ptr<Mesh>>& PrimitivesMade() {
    static std::unordered_map<std::string, std::weak_ptr<Mesh>> made;
    return made;
}

// Sharing goes by the shape's JSON text, so equal sizes written differently get separate meshes.
// The map holds weak pointers, and a shape nobody uses any more is built again on the next
// request.
std::shared_ptr<Mesh> Primitive(const Json& shape) {
    auto& made = PrimitivesMade();
    const std::string key = shape.dump();
    if (auto m = made[key].lock()) return m;
    std::shared_ptr<Mesh> mesh;
    // The first key found in this order decides the shape, and OnlyKeys then rejects a second one,
    // so {"box": ..., "sphere": ...} fails on "sphere".
    if (shape.contains("box")) {
        OnlyKeys(shape, {"box"}, "mesh");
        mesh = MeshBuilder::Box(Member(shape, "box", Vector3(1.0f)));
    } else if (shape.contains("plane")) {
        OnlyKeys(shape, {"plane", "cells"}, "mesh");
        const Vector2 size = Member(shape, "plane", Vector2(10.0f));
        const Vector2 cells = Member(shape, "cells", Vector2(1.0f));
        // Cell counts are read as floats and cut down to whole numbers: [2.9, 4] makes 2 by 4
        // cells.
        mesh = MeshBuilder::Plane(size.x, size.y, static_cast<int>(cells.x), static_cast<int>(cells.y));
    } else if (shape.contains("cylinder")) {
        OnlyKeys(shape, {"cylinder"}, "mesh");
        const Json& c = shape["cylinder"];
        if (!c.is_object()) throw FieldError("cylinder: expected an object");
        OnlyKeys(c, {"radius", "width", "segments"}, "cylinder");
        // Each member may be left out: {"cylinder": {}} gives radius 0.5, width 0.3 and 24
        // segments.
        mesh = MeshBuilder::Cylinder(Member(c, "radius", 0.5f), Member(c, "width", 0.3f), Member(c, "segments", 24));
    } else if (shape.contains("sphere")) {
        OnlyKeys(shape, {"sphere"}, "mesh");
        const Json& s = shape["sphere"];
        if (!s.is_object()) throw FieldError("sphere: expected an object");
        OnlyKeys(s, {"radius", "segments", "rings"}, "sphere");
        mesh = MeshBuilder::Sphere(Member(s, "radius", 0.5f), Member(s, "segments", 24), Member(s, "rings", 12));
    } else {
        throw FieldError("a mesh is one of box, plane, cylinder, sphere or obj");
    }
    // Reached only when the shape was built, so a shape that threw leaves just an empty entry,
    // which locks to null.
    made[key] = mesh;
    return mesh;
}

} // namespace

void FieldCodec<std::shared_ptr<Mesh>>::Read(const Json& v, std::shared_ptr<Mesh>& out, ReadContext&) {
    if (v.is_null()) out.reset();
    else if (v.is_string()) out = ObjMesh(v.get<std::string>());
    else if (v.is_object() && v.contains("obj")) {
        OnlyKeys(v, {"obj"}, "mesh");
        if (!v["obj"].is_string()) throw FieldError("obj: expected a file name");
        out = ObjMesh(v["obj"].get<std::string>());
    } else if (v.is_object()) out = Primitive(v);
    else throw FieldError("expected a mesh, found " + JsonKind(v));
}

std::shared_ptr<Mesh> PrimitiveMesh(const Json& shape) {
    // Primitive looks keys up in the value, so anything but an object is refused first.
    if (!shape.is_object()) throw FieldError("expected a mesh, found " + JsonKind(shape));
    return Primitive(shape);
}

// A primitive is written as the shape it was made from: its name alone would read back as a
// missing OBJ file.
Json FieldCodec<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v) {
    if (!v) return Json();
    // An expired entry locks to null and cannot match, since v is not null here.
    for (const auto& [key, made] : PrimitivesMade())
        if (made.lock() == v) return Json::parse(key);
    // A mesh from LoadAsset is named after its relative path, so the name alone reads back through
    // the string form.
    return Json(v->name);
}

void FieldCodec<std::shared_ptr<Texture>>::Read(const Json& v, std::shared_ptr<Texture>& out, ReadContext& ctx) {
    if (v.is_null()) out.reset();
    else if (v.is_string()) out = ImageTexture(v.get<std::string>());
    else if (v.is_object() && v.contains("renderTexture")) {
        OnlyKeys(v, {"renderTexture", "width", "height", "depth"}, "texture");
        std::shared_ptr<RenderTexture> rt;
        // Rewrites the value into the render texture's own form, {"renderTexture": "Minimap",
        // "width": 128} becoming {"name": "Minimap", "width": 128}, so that size limits and
        // sharing by name are handled in one place.
        Json shape = v;
        shape["name"] = v["renderTexture"];
        shape.erase("renderTexture");
        FieldCodec<std::shared_ptr<RenderTexture>>::Read(shape, rt, ctx);
        out = rt;
    } else throw FieldError("expected an image file or a render texture, found " + JsonKind(v));
}

Json FieldCodec<std::shared_ptr<Texture>>::Write(const std::shared_ptr<Texture>& v) { return v ? Json(v->name) : Json(); }

void FieldCodec<std::shared_ptr<RenderTexture>>::Read(const Json& v, std::shared_ptr<RenderTexture>& out, ReadContext&) {
    if (v.is_null()) {
        out.reset();
    } else if (v.is_string()) {
        // The 256 by 256 size applies only if no texture of this name is alive; an existing one
        // keeps its own.
        out = RenderTexture::Named(v.get<std::string>(), 256, 256);
    } else if (v.is_object()) {
        OnlyKeys(v, {"name", "width", "height", "depth"}, "render texture");
        const std::string name = Member(v, "name", std::string());
        const int w = Member(v, "width", 256), h = Member(v, "height", 256), depth = Member(v, "depth", 24);
        // The constructor would quietly clamp these sizes, so the check comes first to make a bad
        // one an error.
        if (w < 1 || h < 1 || w > 8192 || h > 8192) throw FieldError("a render texture is 1 to 8192 pixels on a side");
        // Without a name the texture is private to this field.
        out = name.empty() ? std::make_shared<RenderTexture>(w, h, depth) : RenderTexture::Named(name, w, h, depth);
        // A texture named again without a size (a material sampling the minimap) keeps its size.
        if (v.contains("width") || v.contains("height"))
            out->SetSize(v.contains("width") ? w : out->width(), v.contains("height") ? h : out->height());
    } else {
        throw FieldError("expected a render texture, found " + JsonKind(v));
    }
}

Json FieldCodec<std::shared_ptr<RenderTexture>>::Write(const std::shared_ptr<RenderTexture>& v) {
    return v ? Json{{"name", v->name}, {"width", v->width()}, {"height", v->height()}} : Json();
}

void FieldCodec<std::shared_ptr<Material>>::Read(const Json& v, std::shared_ptr<Material>& out, ReadContext& ctx) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (v.is_string()) {
        // The string form only refers to a material and changes none of its values.
        out = Material::Named(v.get<std::string>());
        return;
    }
    if (!v.is_object()) throw FieldError("expected a material, found " + JsonKind(v));
    OnlyKeys(v, {"name", "color", "texture", "transparent", "unlit", "smoothness", "reflectionStrength", "textureScale", "textureOffset"},
             "material");
    const std::string name = Member(v, "name", std::string());
    auto m = name.empty() ? std::make_shared<Material>() : Material::Named(name);
    // Each member falls back to what the material already holds, so a key left out changes
    // nothing.
    m->color = Member(v, "color", m->color);
    if (v.contains("texture")) {
        try {
            // Read directly, not through Member, because the texture codec takes the caller's
            // context; the key is therefore added to the error by hand.
            FieldCodec<std::shared_ptr<Texture>>::Read(v["texture"], m->mainTexture, ctx);
        } catch (const FieldError& e) {
            throw FieldError(std::string("texture: ") + e.what());
        }
    }
    m->transparent = Member(v, "transparent", m->transparent);
    m->unlit = Member(v, "unlit", m->unlit);
    m->smoothness = Member(v, "smoothness", m->smoothness);
    m->reflectionStrength = Member(v, "reflectionStrength", m->reflectionStrength);
    m->mainTextureScale = Member(v, "textureScale", m->mainTextureScale);
    m->mainTextureOffset = Member(v, "textureOffset", m->mainTextureOffset);
    // Assigned last, so a bad value throws with the caller's field still as it was.
    out = m;
}

Json FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v) {
    if (!v) return Json();
    Json j{{"color", Json::array({v->color.x, v->color.y, v->color.z, v->color.w})},
           {"transparent", v->transparent},
           {"unlit", v->unlit},
           {"smoothness", v->smoothness}};
    // An unnamed material is written without the key, and so reads back as a separate material
    // instead of a shared one.
    if (!v->name.empty()) j["name"] = v->name;
    if (v->mainTexture) j["texture"] = v->mainTexture->name;
    return j;
}

} // namespace engine
