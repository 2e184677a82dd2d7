#pragma once
// The small Wavefront OBJ subset the project's own content tools write: positions (optionally
// followed by an r g b colour), texture coordinates, normals, polygon faces (fanned into
// triangles; indices may be negative), and "usemtl" starting a new sub-mesh. Files use the
// game's axes and winding as they stand (left-handed, clockwise front faces); nothing is flipped.
#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace engine {

class ObjFile {
public:
    // Null with `error` naming the line when the text is not a mesh this reader takes.
    static std::shared_ptr<Mesh> Parse(const std::string& text, const std::string& label, std::string& error);
    // A file under the asset root ("meshes/car.obj"), loaded once and shared while in use; null
    // with `error` set when it cannot be read or leaves the assets folder.
    static std::shared_ptr<Mesh> LoadAsset(const std::string& relativePath, std::string& error);
    // Text that Parse reads back into the same mesh (one "usemtl" per sub-mesh).
    static std::string Write(const Mesh& mesh);
};

} // namespace engine
