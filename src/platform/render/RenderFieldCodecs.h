#pragma once
// How scene files write meshes, materials and textures (see docs/scene-format.md):
//   mesh:     {"box": [x, y, z]}, {"plane": [width, depth], "cells": [x, z]},
//             {"cylinder": {"radius": r, "width": w, "segments": n}},
//             {"sphere": {"radius": r, "segments": n, "rings": n}}, {"obj": "meshes/car.obj"}
//             or "meshes/car.obj"
//   material: {"name": ..., "color": ..., "texture": TEXTURE, "transparent": bool, "unlit": bool,
//             "smoothness": f, "reflectionStrength": f, "textureScale": [u, v],
//             "textureOffset": [u, v]} or "Name" (the material of that name, made elsewhere)
//   texture:  "textures/road.png" or {"renderTexture": "Minimap", "width": w, "height": h}
//   render texture: "Minimap" or {"name": "Minimap", "width": w, "height": h, "depth": bits}
// A file that cannot be read fails the load like any other bad value.
#include <memory>

#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace engine {

// The shared mesh of a primitive shape as scene files write it ({"box": [x, y, z]}, ...), for
// code that builds objects which are later written out as templates. Throws FieldError.
std::shared_ptr<Mesh> PrimitiveMesh(const Json& shape);

template <> struct FieldCodec<std::shared_ptr<Mesh>> {
    static void Read(const Json& v, std::shared_ptr<Mesh>& out, ReadContext&);
    static void Remap(std::shared_ptr<Mesh>&, const RemapContext&) {}
    static Json Write(const std::shared_ptr<Mesh>& v);
};
template <> struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const Json& v, std::shared_ptr<Material>& out, ReadContext&);
    static void Remap(std::shared_ptr<Material>&, const RemapContext&) {}
    static Json Write(const std::shared_ptr<Material>& v);
};
template <> struct FieldCodec<std::shared_ptr<Texture>> {
    static void Read(const Json& v, std::shared_ptr<Texture>& out, ReadContext&);
    static void Remap(std::shared_ptr<Texture>&, const RemapContext&) {}
    static Json Write(const std::shared_ptr<Texture>& v);
};
template <> struct FieldCodec<std::shared_ptr<RenderTexture>> {
    static void Read(const Json& v, std::shared_ptr<RenderTexture>& out, ReadContext&);
    static void Remap(std::shared_ptr<RenderTexture>&, const RemapContext&) {}
    static Json Write(const std::shared_ptr<RenderTexture>& v);
};

} // namespace engine
