/*
 * Converts between OBJ text and Mesh. Parse makes one pass over the lines, gathering positions,
 * colours, texture coordinates and normals in file order, and each face line looks its corners up
 * in what has been read so far, so data must come before the faces that use it. LoadAsset puts a
 * path check, a cache and the file read in front of Parse. Write goes the other way and numbers
 * vertices the way Parse expects. Failure comes back as a null mesh with a message in error.
 */
#include "platform/render/ObjFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/Resources.h"

namespace engine {

namespace {

// Reads whitespace-separated words of one line.
class Words {
public:
    // The words handed out are views into the line, so they are valid only until the caller reads
    // the next line into the same string.
    explicit Words(std::string_view line) : rest_(line) {}
    bool Next(std::string_view& out) {
        // A carriage return counts as blank, so files with Windows line endings read the same as
        // others.
        std::size_t b = rest_.find_first_not_of(" \t\r");
        if (b == std::string_view::npos) return false;
        std::size_t e = rest_.find_first_of(" \t\r", b);
        out = rest_.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
        rest_ = e == std::string_view::npos ? std::string_view() : rest_.substr(e);
        return true;
    }

private:
    std::string_view rest_;
};

// Appended piece by piece: GCC 12 warns falsely about `"..." + std::string(view)` here.
std::string Quoted(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '"';
    q.append(s);
    q += '"';
    return q;
}

// The whole word must be a number: "1.5x" stops early at the x and fails. from_chars accepts "inf"
// and "nan", so isfinite turns those away.
bool ToFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Turns an OBJ index into a zero-based one. Positive indices count from 1 and negative ones back
// from the latest element: with count 8, 1 gives 0, 8 gives 7 and -1 gives 7, while 0, 9 and -9
// fail.
bool ToIndex(std::string_view s, long count, long& out) {
    long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v == 0) return false;
    out = v > 0 ? v - 1 : count + v;
    return out >= 0 && out < count;
}

} // namespace

std::shared_ptr<Mesh> ObjFile::Parse(const std::string& text, const std::string& label, std::string& error) {
    std::vector<Vector3> positions, normals;
    std::vector<Color> colours;
    std::vector<Vector2> uvs;
    bool anyColour = false;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = label;
    // Maps a position/texture/normal index triple, with -1 for a part left out, to its mesh
    // vertex. Corners with equal triples share a vertex; "1/1/1" and "1/2/1" become two, because a
    // mesh vertex holds a single texture coordinate.
    std::map<std::tuple<long, long, long>, std::uint32_t> corners;
    bool usesNormals = false, usesUv = false;
    std::uint32_t subMeshStart = 0;
    bool namedSubMesh = false;

    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = label + ":" + std::to_string(lineNumber) + ": " + what;
        return nullptr;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        Words words(line);
        std::string_view key;
        if (!words.Next(key) || key[0] == '#') continue;
        std::vector<std::string_view> args;
        for (std::string_view w; words.Next(w);) args.push_back(w);
        if (key == "v" || key == "vn" || key == "vt") {
            const std::size_t need = key == "vt" ? 2 : 3;
            if (args.size() < need) return fail("too few numbers");
            float f[6] = {0, 0, 0, 1, 1, 1};
            for (std::size_t i = 0; i < args.size() && i < 6; ++i)
                if (!ToFloat(args[i], f[i])) return fail(Quoted(args[i]) + " is not a number");
            if (key == "v") {
                positions.emplace_back(f[0], f[1], f[2]);
                // Only a line with all six numbers sets a colour. With four or five, the extra
                // ones must still parse but are dropped and the vertex is white.
                const bool coloured = args.size() >= 6;
                anyColour = anyColour || coloured;
                // Every position adds a colour too, so one index serves both lists.
                colours.emplace_back(coloured ? Color(f[3], f[4], f[5], 1) : Color(1.0f));
            } else if (key == "vn") {
                normals.emplace_back(f[0], f[1], f[2]);
            } else {
                uvs.emplace_back(f[0], f[1]);
            }
        } else if (key == "f") {
            if (args.size() < 3) return fail("a face needs three corners");
            std::vector<std::uint32_t> face;
            for (std::string_view corner : args) {
                long vi = -1, ti = -1, ni = -1;
                std::string_view parts[3];
                int count = 0;
                // Splits the corner at its slashes: "3//7" gives "3", "" and "7", and "3/5" leaves
                // count at 2. An empty second or third part means that the corner has none, and
                // its index stays -1.
                for (std::size_t start = 0; count < 3;) {
                    std::size_t slash = corner.find('/', start);
                    parts[count++] = corner.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
                    if (slash == std::string_view::npos) break;
                    start = slash + 1;
                }
                // The count is the number of positions read up to this line, so -1 means the
                // latest one above the face, not the last in the file.
                if (!ToIndex(parts[0], static_cast<long>(positions.size()), vi))
                    return fail("corner " + Quoted(corner) + " names no position");
                if (count > 1 && !parts[1].empty() && !ToIndex(parts[1], static_cast<long>(uvs.size()), ti))
                    return fail("corner " + Quoted(corner) + " names no texture coordinate");
                if (count > 2 && !parts[2].empty() && !ToIndex(parts[2], static_cast<long>(normals.size()), ni))
                    return fail("corner " + Quoted(corner) + " names no normal");
                usesUv = usesUv || ti >= 0;
                usesNormals = usesNormals || ni >= 0;
                // The index offered is the current vertex count, which is the slot the pushes
                // below fill when the triple is new. All four arrays must grow together to keep
                // that true.
                auto [it, added] = corners.try_emplace({vi, ti, ni}, static_cast<std::uint32_t>(mesh->vertices.size()));
                if (added) {
                    mesh->vertices.push_back(positions[vi]);
                    mesh->colors.push_back(colours[vi]);
                    mesh->uv.push_back(ti >= 0 ? uvs[ti] : Vector2(0.0f));
                    mesh->normals.push_back(ni >= 0 ? normals[ni] : Vector3(0.0f));
                }
                face.push_back(it->second);
            }
            // Fans the polygon around its first corner and keeps its winding: five corners give
            // (0,1,2), (0,2,3) and (0,3,4). This suits convex faces.
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                mesh->triangles.insert(mesh->triangles.end(), {face[0], face[i], face[i + 1]});
        } else if (key == "usemtl") {
            const auto here = static_cast<std::uint32_t>(mesh->triangles.size());
            // Closes the sub-mesh before this line. A first "usemtl" ahead of any face closes
            // nothing, while faces before it become a sub-mesh of their own. After that even an
            // empty range is stored, so that later sub-meshes keep their place in the material
            // list. The material's name is not used.
            if (here > subMeshStart || namedSubMesh) mesh->subMeshes.push_back(SubMesh{subMeshStart, here - subMeshStart});
            subMeshStart = here;
            namedSubMesh = true;
        }
        // Groups, objects, smoothing and material libraries carry nothing the game draws.
    }
    if (mesh->triangles.empty()) return fail("the file holds no faces");
    // The last range is still open when the text ends. A file with no "usemtl", or just one ahead
    // of its faces, keeps an empty sub-mesh list.
    if (!mesh->subMeshes.empty() || subMeshStart > 0)
        mesh->subMeshes.push_back(SubMesh{subMeshStart, static_cast<std::uint32_t>(mesh->triangles.size()) - subMeshStart});
    // White and zero placeholders were stored for every vertex; an attribute that the file never
    // used is dropped here.
    if (!anyColour) mesh->colors.clear();
    if (!usesUv) mesh->uv.clear();
    if (!usesNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> ObjFile::LoadAsset(const std::string& relativePath, std::string& error) {
    if (!Resources::IsSafeName(relativePath)) {
        error = "mesh \"" + relativePath + "\" must be a relative path inside the assets folder";
        return nullptr;
    }
    static std::unordered_map<std::string, std::weak_ptr<Mesh>> loaded;
    const std::string path = (std::filesystem::path(Resources::AssetRoot()) / relativePath).string();
    // The map holds weak pointers, so it does not keep a mesh alive. A new or expired entry locks
    // to null and falls through to the read.
    if (auto existing = loaded[path].lock()) return existing;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "mesh file " + relativePath + " cannot be read";
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto mesh = Parse(text.str(), relativePath, error);
    // Only a parsed mesh is remembered, so a file that failed is read again on the next request.
    if (mesh) loaded[path] = mesh;
    return mesh;
}

std::string ObjFile::Write(const Mesh& mesh) {
    std::ostringstream out;
    // Nine significant digits are enough to bring any 32-bit float back exactly.
    out.precision(9);
    out << "# " << mesh.name << "\n";
    // An optional array is written only when it has one entry per vertex, since the faces below
    // use one number for all of them.
    const bool coloured = mesh.colors.size() == mesh.vertices.size();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3 p = mesh.vertices[i];
        out << "v " << p.x << ' ' << p.y << ' ' << p.z;
        if (coloured) out << ' ' << mesh.colors[i].x << ' ' << mesh.colors[i].y << ' ' << mesh.colors[i].z;
        out << '\n';
    }
    const bool hasUv = mesh.uv.size() == mesh.vertices.size();
    const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
    if (hasUv)
        for (const Vector2& t : mesh.uv) out << "vt " << t.x << ' ' << t.y << '\n';
    if (hasNormals)
        for (const Vector3& n : mesh.normals) out << "vn " << n.x << ' ' << n.y << ' ' << n.z << '\n';
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const SubMesh sub = mesh.GetSubMesh(s);
        if (!mesh.subMeshes.empty()) out << "usemtl part" << s << '\n';
        // Clamps a range that runs past the triangle list; the loop then leaves out an incomplete
        // last triple.
        const std::size_t end = std::min<std::size_t>(sub.indexStart + sub.indexCount, mesh.triangles.size());
        for (std::size_t i = sub.indexStart; i + 3 <= end; i += 3) {
            out << 'f';
            for (int k = 0; k < 3; ++k) {
                // Vertex 4 is written as 5, because OBJ counts from 1: "5/5/5" with both
                // attributes, "5//5" with normals only, "5/5" with texture coordinates only and
                // "5" with neither.
                const std::uint32_t v = mesh.triangles[i + k] + 1;
                out << ' ' << v;
                if (hasUv || hasNormals) out << '/' << (hasUv ? std::to_string(v) : "");
                if (hasNormals) out << '/' << v;
            }
            out << '\n';
        }
    }
    return out.str();
}

} // namespace engine
