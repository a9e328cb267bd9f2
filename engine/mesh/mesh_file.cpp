// Mesh files: the byte layout of mesh_file.h, written and read field by field so the file is the
// same on every machine, and the library that loads them by name.
#include "engine/mesh/mesh_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "engine/core/log.h"

namespace eng {

namespace {

// Turns a Mesh into a flat byte layout and back, and keeps a by-name cache of decoded meshes.
// Writer and Reader handle single values, while encode_mesh and decode_mesh fix the order: magic,
// six header words, bounds, vertex streams, sub-mesh index lists, material slots, bind poses. The
// two must change together, because nothing in the file marks where a section starts. decode_mesh
// checks sizes before it reads, since Reader itself does not. MeshLibrary::get decodes a file on
// first use and remembers failures as null.
constexpr char magic[4] = {'H', 'R', 'M', 'S'};

// Flags for the optional streams, stored in the header, so changing a value changes the meaning of
// existing files. Positions have no flag because they are always written.
enum Stream : uint32_t {
  normals_bit = 1u << 0,
  tangents_bit = 1u << 1,
  uv_bit = 1u << 2,
  uv2_bit = 1u << 3,
  colors_bit = 1u << 4,
  weights_bit = 1u << 5,
};
// A new stream must be added here as well, or decode_mesh rejects files that carry it.
constexpr uint32_t known_streams =
    normals_bit | tangents_bit | uv_bit | uv2_bit | colors_bit | weights_bit;

// Appends values low byte first by shifting, which gives the same bytes whatever the host's byte
// order: 0x01020304 becomes 04 03 02 01.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void u16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  // Copies the bit pattern, so the exact float comes back when read.
  void f32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  }
  // Takes the address of a first component and relies on the n floats lying next to each other in
  // memory.
  void vec(const float* p, int n) {
    for (int i = 0; i < n; ++i) f32(p[i]);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Walks a borrowed buffer, which must outlive it. The read methods do no bounds check: the caller
// must first ask has() for the bytes it is about to take.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  size_t left() const { return left_; }
  bool has(uint64_t bytes) const { return bytes <= left_; }
  uint16_t u16() {
    const uint16_t v = static_cast<uint16_t>(p_[0] | p_[1] << 8);
    skip(2);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
    skip(4);
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32() {
    const uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  void vec(float* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = f32();
  }

 private:
  // Going past the end would wrap left_ round to a huge value, and later has() calls would then
  // succeed.
  void skip(size_t n) {
    p_ += n;
    left_ -= n;
  }
  const uint8_t* p_;
  size_t left_;
};

// A stream whose length differs from the vertex count gets no bit and is left out of the file. An
// empty mesh has no bits at all.
uint32_t streams_of(const Mesh& m) {
  const size_t n = m.vertices.size();
  uint32_t s = 0;
  if (n && m.normals.size() == n) s |= normals_bit;
  if (n && m.tangents.size() == n) s |= tangents_bit;
  if (n && m.uv.size() == n) s |= uv_bit;
  if (n && m.uv2.size() == n) s |= uv2_bit;
  if (n && m.colors.size() == n) s |= colors_bit;
  if (n && m.bone_weights.size() == n) s |= weights_bit;
  return s;
}

}  // namespace

// The streams word is worked out once and drives both the header and the blocks below, so the two
// agree. Magic, header words and bounds take 4 + 24 + 24 = 52 bytes before the first vertex.
std::vector<uint8_t> encode_mesh(const Mesh& m) {
  std::vector<uint8_t> bytes;
  Writer w(bytes);
  for (char c : magic) bytes.push_back(static_cast<uint8_t>(c));
  const uint32_t streams = streams_of(m);
  w.u32(mesh_file_version);
  w.u32(static_cast<uint32_t>(m.vertices.size()));
  w.u32(streams);
  w.u32(static_cast<uint32_t>(m.submeshes.size()));
  w.u32(static_cast<uint32_t>(m.submesh_materials.size()));
  w.u32(static_cast<uint32_t>(m.bind_poses.size()));
  w.vec(&m.bounds.center.x, 3);
  w.vec(&m.bounds.extents.x, 3);
  for (const vec3& v : m.vertices) w.vec(&v.x, 3);
  if (streams & normals_bit)
    for (const vec3& v : m.normals) w.vec(&v.x, 3);
  if (streams & tangents_bit)
    for (const vec4& v : m.tangents) w.vec(&v.x, 4);
  if (streams & uv_bit)
    for (const vec2& v : m.uv) w.vec(&v.x, 2);
  if (streams & uv2_bit)
    for (const vec2& v : m.uv2) w.vec(&v.x, 2);
  if (streams & colors_bit)
    for (const Color& c : m.colors) w.vec(&c.r, 4);
  if (streams & weights_bit)
    for (const BoneWeight& bw : m.bone_weights) {
      // Bone indices take two bytes each, so a vertex's skinning data is 4 * 2 + 4 * 4 = 24 bytes,
      // the figure decode_mesh counts with.
      for (int i = 0; i < 4; ++i) w.u16(static_cast<uint16_t>(bw.index[i]));
      w.vec(bw.weight, 4);
    }
  for (const auto& s : m.submeshes) {
    w.u32(static_cast<uint32_t>(s.size()));
    for (uint32_t i : s) w.u32(i);
  }
  for (int slot : m.submesh_materials) w.i32(slot);
  for (const mat4& b : m.bind_poses) w.vec(&b[0][0], 16);
  return bytes;
}

bool decode_mesh(const uint8_t* data, size_t size, Mesh& out, std::string& error) {
  // out is emptied here and again by fail, so a failed decode leaves no half-read geometry. Its
  // name survives, and error is written only on failure.
  out.clear();
  auto fail = [&](std::string message) {
    out.clear();
    error = std::move(message);
    return false;
  };
  Reader r(data, size);
  // The length test comes first so that memcmp does not read beyond a shorter buffer.
  if (!r.has(4) || std::memcmp(data, magic, 4) != 0)
    return fail("not a mesh file (it does not start with HRMS)");
  r.u32();  // the magic, compared above
  // Covers the six header words only; the bounds are counted in the fixed size below.
  if (!r.has(4 * 6)) return fail("the file ends inside its header");
  const uint32_t version = r.u32();
  // Checked before the other words are used, because their meaning depends on the version.
  if (version != mesh_file_version)
    return fail("mesh file version " + std::to_string(version) +
                " is not supported (this build reads version " + std::to_string(mesh_file_version) +
                ")");
  const uint32_t nv = r.u32();
  const uint32_t streams = r.u32();
  const uint32_t ns = r.u32();
  const uint32_t nm = r.u32();
  const uint32_t nb = r.u32();
  // The size of an unknown stream cannot be worked out, so the position of what follows it would
  // be lost.
  if (streams & ~known_streams)
    return fail("unknown vertex streams in the header (" + std::to_string(streams) + ")");

  // Bytes per vertex, starting with the three position floats. Normals and uv bring it to 12 + 12
  // + 8 = 32.
  uint64_t per_vertex = 12;
  if (streams & normals_bit) per_vertex += 12;
  if (streams & tangents_bit) per_vertex += 16;
  if (streams & uv_bit) per_vertex += 8;
  if (streams & uv2_bit) per_vertex += 8;
  if (streams & colors_bit) per_vertex += 16;
  if (streams & weights_bit) per_vertex += 24;
  // Everything but the sub-mesh indices has a size the header fixes; checking it up front keeps
  // a damaged count from asking for gigabytes.
  const uint64_t fixed = 24 + per_vertex * nv + 4ull * ns + 4ull * nm + 64ull * nb;
  // The sum is 64-bit, so large 32-bit counts do not wrap it. Three vertices with normals and one
  // sub-mesh need 24 + 24 * 3 + 4 = 100 bytes, where the 4 is the sub-mesh's index count.
  if (!r.has(fixed))
    return fail("the file ends before the " + std::to_string(nv) + " vertices its header promises");

  r.vec(&out.bounds.center.x, 3);
  r.vec(&out.bounds.extents.x, 3);
  auto finite = [](const vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  if (!finite(out.bounds.center) || !finite(out.bounds.extents))
    return fail("the bounds are not finite numbers");
  out.vertices.resize(nv);
  for (vec3& v : out.vertices) r.vec(&v.x, 3);
  // A position that is not a number would reach the physics and the renderer as it is.
  for (size_t v = 0; v < nv; ++v)
    if (!finite(out.vertices[v]))
      return fail("vertex " + std::to_string(v) + " has a position that is not a finite number");
  if (streams & normals_bit) {
    out.normals.resize(nv);
    for (vec3& v : out.normals) r.vec(&v.x, 3);
  }
  if (streams & tangents_bit) {
    out.tangents.resize(nv);
    for (vec4& v : out.tangents) r.vec(&v.x, 4);
  }
  if (streams & uv_bit) {
    out.uv.resize(nv);
    for (vec2& v : out.uv) r.vec(&v.x, 2);
  }
  if (streams & uv2_bit) {
    out.uv2.resize(nv);
    for (vec2& v : out.uv2) r.vec(&v.x, 2);
  }
  if (streams & colors_bit) {
    out.colors.resize(nv);
    for (Color& c : out.colors) r.vec(&c.r, 4);
  }
  if (streams & weights_bit) {
    // Without bones no index could pass the range test below; this gives the plainer message.
    if (nb == 0) return fail("the vertices have bone weights but the file has no bind poses");
    out.bone_weights.resize(nv);
    for (size_t v = 0; v < nv; ++v) {
      BoneWeight& bw = out.bone_weights[v];
      for (int i = 0; i < 4; ++i) bw.index[i] = r.u16();
      r.vec(bw.weight, 4);
      for (int i = 0; i < 4; ++i) {
        // Both tests are needed: NaN < 0 is false, and a negative weight can be finite.
        if (!std::isfinite(bw.weight[i]) || bw.weight[i] < 0.0f)
          return fail("vertex " + std::to_string(v) +
                      " has a weight that is negative or not a number");
        // Applies to entries of weight 0 too, so unused ones must still name an existing bone.
        if (static_cast<uint32_t>(bw.index[i]) >= nb)
          return fail("vertex " + std::to_string(v) + " names bone " + std::to_string(bw.index[i]) +
                      " of " + std::to_string(nb));
      }
    }
  }
  out.submeshes.resize(ns);
  for (uint32_t s = 0; s < ns; ++s) {
    // Needed for each sub-mesh, because the indices of an earlier one may have used up bytes that
    // the fixed size counted for this count.
    if (!r.has(4)) return fail("the file ends inside sub-mesh " + std::to_string(s));
    const uint32_t n = r.u32();
    if (n % 3 != 0)
      return fail("sub-mesh " + std::to_string(s) + " has " + std::to_string(n) +
                  " indices, not whole triangles");
    // Also reserves the slots and bind poses, so the loops after the sub-meshes read without a
    // check. With n = 6, nm = 2 and nb = 1, that is 24 + 8 + 64 = 96 bytes.
    if (!r.has(4ull * n + 4ull * nm + 64ull * nb))
      return fail("the file ends inside sub-mesh " + std::to_string(s));
    auto& indices = out.submeshes[s];
    indices.resize(n);
    for (uint32_t& i : indices) {
      i = r.u32();
      if (i >= nv)
        return fail("sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(i) + " of " +
                    std::to_string(nv));
    }
  }
  out.submesh_materials.resize(nm);
  for (int& slot : out.submesh_materials) slot = r.i32();
  out.bind_poses.resize(nb);
  for (mat4& b : out.bind_poses) r.vec(&b[0][0], 16);
  // Leftover bytes mean that the counts and the content disagree, so the mesh is refused even
  // though it was read in full.
  if (r.left() != 0) return fail(std::to_string(r.left()) + " bytes follow the end of the mesh");
  return true;
}

// Writes a temporary file and renames it over the target, so a reader opening the path finds the
// old file or the complete new one. error may be null.
bool write_mesh_file(const Mesh& mesh, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = path + ": " + message;
    return false;
  };
  const std::filesystem::path target(path);
  std::error_code ec;
  // A bare file name has no parent, and there is then no directory to create.
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot make the directory: " + ec.message());
  }
  // Two builds may write the same content tree at once; each writes its own temporary file.
  const std::string temp = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  const std::vector<uint8_t> bytes = encode_mesh(mesh);
  {
    // The enclosing block closes the stream, which flushes its buffer, before the rename.
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return fail("cannot open for writing");
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) return fail("write failed");
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail("cannot replace the file");
  }
  return true;
}

// If the file cannot be opened, out is left as it was; if decoding fails, it has been cleared.
bool read_mesh_file(const std::string& path, Mesh& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot open the mesh file";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
  std::string why;
  if (!decode_mesh(bytes.data(), bytes.size(), out, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

// Names must resolve against the new root, so meshes and failures from the old one are forgotten.
void MeshLibrary::set_content_root(std::string content_root) {
  root_ = std::move(content_root);
  clear();
}

void MeshLibrary::clear() {
  loaded_.clear();
  errors_.clear();
}

// With root "content" and name "rock" this gives content/generated/meshes/rock.mesh.
std::string MeshLibrary::path_of(std::string_view name) const {
  std::filesystem::path p = root_.empty() ? std::filesystem::path() : std::filesystem::path(root_);
  p /= "generated";
  p /= "meshes";
  p /= std::string(name) + ".mesh";
  return p.string();
}

// Callers asking for the same name share one Mesh, so an edit through one pointer is seen by the
// others.
std::shared_ptr<Mesh> MeshLibrary::get(std::string_view name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  std::shared_ptr<Mesh> m;
  const std::string path = path_of(name);
  if (name.empty() || !std::filesystem::is_regular_file(path)) {
    errors_.push_back(
        {path, "", "no mesh named '" + std::string(name) + "' (the file does not exist)"});
  } else {
    auto loaded = std::make_shared<Mesh>(std::string(name));
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    std::string why;
    // After a read error decode_mesh is not run and why stays empty, which selects the general
    // message below.
    if (!f.bad() && decode_mesh(bytes.data(), bytes.size(), *loaded, why))
      m = std::move(loaded);
    else
      errors_.push_back({path, "", why.empty() ? "cannot read the mesh file" : why});
  }
  // Whoever asked goes on without it (nothing is drawn, no collider is made), so the log says why,
  // naming the file.
  if (!m) log_error(to_string(errors_.back()));
  // Null is stored as well, so a missing or damaged file is logged once and not tried again until
  // clear or set_content_root.
  loaded_.emplace(std::string(name), m);
  return m;
}

// Replaces the entry under the mesh's current name, including a null left by a failed get.
// Pointers handed out earlier keep the old mesh.
void MeshLibrary::add(std::shared_ptr<Mesh> mesh) {
  if (!mesh) return;
  std::string key = mesh->name;
  loaded_[std::move(key)] = std::move(mesh);
}

// Built on the first call and shared by the whole process; its root starts empty, so paths are
// relative until set_content_root is called.
MeshLibrary& meshes() {
  static MeshLibrary library;
  return library;
}

}  // namespace eng
