// Mesh files: what survives a write and read, how damaged files are refused, the library that
// loads meshes by name, and MeshFilter's mesh_name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Two triangles in two sub-meshes with every stream, weights and bind poses.
Mesh full_mesh() {
  Mesh m("quad");
  // Each stream below has four entries, one per vertex. An array of another length would not be
  // written as a stream.
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
  m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, 1}};
  m.tangents = {{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
  m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.uv2 = {{0.5f, 0}, {1, 0.25f}, {1, 1}, {0, 0.75f}};
  m.colors = {Color::red(), Color::green(), Color::blue(), Color(0.1f, 0.2f, 0.3f, 0.4f)};
  m.submeshes = {{0, 1, 2}, {0, 2, 3}};
  // Swapped on purpose: if the list were lost, slots falling back to the sub-mesh's own number
  // would differ from it.
  m.submesh_materials = {1, 0};
  // Entries 1 to 3 are filled here and entry 0 further down. Each vertex's weights sum to 1, as in
  // 0.5 + 0.3 + 0.2, and the indices stay at 0 or 1 because there are two bind poses.
  m.bone_weights.resize(4);
  m.bone_weights[1] = {{1, 0, 0, 0}, {1.0f, 0, 0, 0}};
  m.bone_weights[2] = {{0, 1, 0, 0}, {0.25f, 0.75f, 0, 0}};
  m.bone_weights[3] = {{1, 0, 1, 0}, {0.5f, 0.3f, 0.2f, 0}};
  m.bone_weights[0].weight[0] = 1.0f;
  // The second pose mixes translation, rotation and scale, so a transposed or reordered matrix
  // would show up.
  m.bind_poses = {mat4(1.0f), trs({0, -1, 0}, from_euler(10, 20, 30), {1, 2, 1})};
  // Has to follow the vertices, since the bounds are derived from them and are stored in the file.
  m.recalculate_bounds();
  return m;
}

// Compares field by field with no tolerance, because a write and read must return the same floats.
// The name is left out, as it is not stored. The size assertions protect the indexed loops, but a
// fatal assertion leaves this helper only, and the calling test carries on.
void expect_same(const Mesh& a, const Mesh& b) {
  EXPECT_EQ(a.vertices, b.vertices);
  EXPECT_EQ(a.normals, b.normals);
  EXPECT_EQ(a.tangents, b.tangents);
  EXPECT_EQ(a.uv, b.uv);
  EXPECT_EQ(a.uv2, b.uv2);
  ASSERT_EQ(a.colors.size(), b.colors.size());
  for (size_t i = 0; i < a.colors.size(); ++i) EXPECT_EQ(a.colors[i], b.colors[i]);
  EXPECT_EQ(a.submeshes, b.submeshes);
  EXPECT_EQ(a.submesh_materials, b.submesh_materials);
  ASSERT_EQ(a.bone_weights.size(), b.bone_weights.size());
  for (size_t v = 0; v < a.bone_weights.size(); ++v)
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(a.bone_weights[v].index[i], b.bone_weights[v].index[i]);
      EXPECT_EQ(a.bone_weights[v].weight[i], b.bone_weights[v].weight[i]);
    }
  EXPECT_EQ(a.bind_poses, b.bind_poses);
  EXPECT_EQ(a.bounds.center, b.bounds.center);
  EXPECT_EQ(a.bounds.extents, b.bounds.extents);
}

TEST(MeshFile, EveryStreamSurvivesAndAbsentStreamsStayAbsent) {
  const Mesh m = full_mesh();
  const std::vector<uint8_t> bytes = encode_mesh(m);
  Mesh back("kept name");
  std::string why;
  ASSERT_TRUE(decode_mesh(bytes.data(), bytes.size(), back, why)) << why;
  expect_same(m, back);
  EXPECT_EQ(back.name, "kept name") << "a file does not carry a name";
  // Encoding the decoded mesh again must give identical bytes, so encoding is repeatable and adds
  // nothing that varies between runs.
  EXPECT_EQ(encode_mesh(back), bytes);

  Mesh bare;
  bare.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  bare.set_triangles({0, 1, 2});
  bare.uv = {{0, 0}};  // the wrong length: not a stream of this mesh
  const std::vector<uint8_t> bare_bytes = encode_mesh(bare);
  // Decodes into the mesh that still holds every stream from above, so the emptiness checks below
  // also prove that old streams are cleared.
  ASSERT_TRUE(decode_mesh(bare_bytes.data(), bare_bytes.size(), back, why)) << why;
  EXPECT_EQ(back.vertices, bare.vertices);
  EXPECT_EQ(back.submeshes, bare.submeshes);
  EXPECT_TRUE(back.normals.empty() && back.uv.empty() && back.bone_weights.empty() &&
              back.bind_poses.empty() && back.submesh_materials.empty());
}

// Little-endian u32 at a byte offset, for damaging a file on purpose.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Low byte first: 0x7fffffff is stored as ff ff ff 7f. There is no range check, so at + 4 must
  // not pass the end of the buffer.
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Copies the float's bit pattern through memcpy, which avoids reading it through a pointer of
// another type and carries NaN and infinity over to the file unchanged.
void put_f32(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  put_u32(b, at, bits);
}

// Each case damages a fresh copy of valid bytes in one place, so the reported reason can be tied
// to that change. The offsets are worked out by hand and must be updated together with the file
// layout or full_mesh.
TEST(MeshFile, DamagedFilesAreRefusedWithTheReason) {
  const Mesh m = full_mesh();
  const std::vector<uint8_t> good = encode_mesh(m);
  // Offsets in the layout of mesh_file.h for this mesh (4 vertices, all streams).
  const size_t header = 4 + 4 * 6 + 4 * 6;
  // The header takes 4 + 24 + 24 = 52 bytes. The streams follow one after another, 72 bytes per
  // vertex in total, so the weights start at 52 + 4 * 72 = 340.
  const size_t weights = header + 4 * (12 + 12 + 16 + 8 + 8 + 16);
  // Each vertex has 24 bytes here, bone indices first and weights from byte 8, so the sub-meshes
  // start at 340 + 96 = 436.
  const size_t submeshes = weights + 4 * 24;

  struct Case {
    const char* what;
    // Edits the bytes in place and may also change how many there are, as the trailing bytes case
    // does.
    std::function<void(std::vector<uint8_t>&)> damage;
    // A fragment that the reason has to contain, not its full text.
    const char* message;
  };
  // Offsets pick single values: header + 12 * 2 + 8 is the z of vertex 2, at 12 bytes per
  // position. The first number of a sub-mesh is its index count, so changing 3 to 2 breaks the
  // triangle, and the vertex numbers follow it. Bone 7 is refused because the mesh has two bind
  // poses.
  const std::vector<Case> cases = {
      {"magic", [](auto& b) { b[0] = 'X'; }, "not a mesh file"},
      {"newer version", [](auto& b) { put_u32(b, 4, 2); }, "version 2 is not supported"},
      {"unknown stream", [](auto& b) { put_u32(b, 12, 0xff); }, "unknown vertex streams"},
      {"vertex count too big", [](auto& b) { put_u32(b, 8, 0x7fffffff); }, "ends before"},
      {"bounds not a number", [](auto& b) { put_f32(b, 4 + 4 * 6 + 4, NAN); },
       "the bounds are not finite"},
      {"position not a number", [&](auto& b) { put_f32(b, header + 12 * 2 + 8, INFINITY); },
       "vertex 2 has a position that is not a finite number"},
      {"negative weight", [&](auto& b) { put_f32(b, weights + 8, -0.5f); }, "negative"},
      {"bone past the bind poses", [&](auto& b) { b[weights + 24 * 2] = 7; }, "names bone 7 of 2"},
      {"vertex past the end", [&](auto& b) { put_u32(b, submeshes + 4, 9); }, "uses vertex 9 of 4"},
      {"broken triangle", [&](auto& b) { put_u32(b, submeshes, 2); }, "not whole triangles"},
      {"trailing bytes", [](auto& b) { b.push_back(0); }, "bytes follow"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    // Starts full, so the check for emptiness below shows that a refusal clears the output.
    Mesh out = full_mesh();
    std::string why;
    EXPECT_FALSE(decode_mesh(bad.data(), bad.size(), out, why)) << c.what;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
    EXPECT_TRUE(out.vertices.empty() && out.submeshes.empty())
        << c.what << ": a refused file gives nothing";
  }
  // Cut short anywhere: always refused, never read past the end.
  for (size_t n = 0; n < good.size(); ++n) {
    Mesh out;
    std::string why;
    EXPECT_FALSE(decode_mesh(good.data(), n, out, why)) << "cut at " << n;
  }
}

// A content root of its own, installed as the process-wide mesh library's root.
class MeshFiles : public ::testing::Test {
 protected:
  // Directory for one test, kept apart from other test processes by the process id and the test
  // name.
  fs::path root;
  // Clears old files and sets the root but does not create the directory; write_mesh_file makes
  // the directories it needs.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("holdrun_meshfile_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(root);
    meshes().set_content_root(root.string());
  }
  void TearDown() override {
    // Resets the library first, so it no longer points at a directory that is about to go.
    meshes().set_content_root("");
    fs::remove_all(root);
  }
};

TEST_F(MeshFiles, LoadedOnceByNameAndSharedWithProblemsListedOnce) {
  const std::string path = meshes().path_of("runner/quad");
  // A slash in a mesh name becomes a subdirectory, and the .mesh ending is added by the library.
  EXPECT_EQ(path, (root / "generated" / "meshes" / "runner" / "quad.mesh").string());
  std::string why;
  ASSERT_TRUE(write_mesh_file(full_mesh(), path, &why)) << why;
  EXPECT_TRUE(fs::is_regular_file(path)) << "the directory was made";
  EXPECT_EQ(
      std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()),
      1)
      << "no temporary file left behind";

  const std::shared_ptr<Mesh> m = meshes().get("runner/quad");
  ASSERT_NE(m, nullptr);
  // The file holds no name, so the library gives the mesh the name it was requested by.
  EXPECT_EQ(m->name, "runner/quad");
  expect_same(full_mesh(), *m);
  EXPECT_EQ(meshes().get("runner/quad"), m) << "loaded once, shared";

  // The directory exists because write_mesh_file made it above; an ofstream creates no
  // directories. Five bytes are too few for a header, which is what the reason has to say.
  std::ofstream(root / "generated" / "meshes" / "broken.mesh") << "HRMS?";
  // Has to be in place before the failing requests, since it collects the lines they log.
  LogCapture log;
  EXPECT_EQ(meshes().get("broken"), nullptr);
  EXPECT_EQ(meshes().get("missing"), nullptr);
  // Asks again for a name that has already failed; neither the error list nor the log may grow.
  EXPECT_EQ(meshes().get("missing"), nullptr);
  ASSERT_EQ(meshes().errors().size(), 2u) << "each failure is listed once";
  EXPECT_EQ(meshes().errors()[0].file, meshes().path_of("broken"));
  EXPECT_NE(meshes().errors()[0].message.find("header"), std::string::npos)
      << meshes().errors()[0].message;
  EXPECT_EQ(meshes().errors()[1].file, meshes().path_of("missing"));
  EXPECT_EQ(meshes().errors()[1].message, "no mesh named 'missing' (the file does not exist)");
  // And logged once each, naming the file: whoever asked draws and collides with nothing.
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{{LogLevel::Error, to_string(meshes().errors()[0])},
                                  {LogLevel::Error, to_string(meshes().errors()[1])}}));

  auto made = std::make_shared<Mesh>("missing");
  // Stored under the mesh's own name, so that name is what later requests must use.
  meshes().add(made);
  EXPECT_EQ(meshes().get("missing"), made) << "an added mesh replaces a failed name";
  // Setting the same path again still drops everything loaded and every error.
  meshes().set_content_root(root.string());
  EXPECT_TRUE(meshes().errors().empty());
  // m is still held here, so the reloaded mesh cannot reuse its address and comparing pointers is
  // a sound test.
  EXPECT_NE(meshes().get("runner/quad"), m) << "a new root loads again";

  std::string error;
  // Goes straight to the file reader without the library, and the reason must still name the file.
  EXPECT_FALSE(read_mesh_file((root / "nothing.mesh").string(), *made, error));
  EXPECT_NE(error.find("nothing.mesh"), std::string::npos) << error;
}

TEST_F(MeshFiles, FiltersTakeTheirMeshByNameAtCreationAndCopiesKeepTheName) {
  ASSERT_TRUE(write_mesh_file(full_mesh(), meshes().path_of("quad")));
  World w;
  Object* tpl = w.create_asset("Prop");
  auto* f = tpl->add<MeshFilter>();
  // Set on the template before copying, so the name is already there when a copy's creation hook
  // looks the mesh up.
  f->mesh_name = "quad";
  EXPECT_EQ(f->mesh, nullptr) << "an asset runs no hooks";

  Object* a = instantiate(tpl);
  Object* b = instantiate(tpl);
  ASSERT_NE(a->get<MeshFilter>()->mesh, nullptr);
  EXPECT_EQ(a->get<MeshFilter>()->mesh_name, "quad");
  EXPECT_EQ(a->get<MeshFilter>()->mesh, b->get<MeshFilter>()->mesh)
      << "both copies share the loaded mesh";

  auto own = std::make_shared<Mesh>("own");
  Object* c = w.create_object("C");
  // Deactivated before the filter is added, so no hook resolves the name and the explicit call
  // below has to do it.
  c->set_active(false);
  auto* cf = c->add<MeshFilter>();
  cf->mesh_name = "quad";
  EXPECT_TRUE(cf->resolve_mesh()) << "an object that was never active can still ask";
  Object* d = w.create_object("D");
  // Inactive while both fields are set. On an active object the hook would run as soon as the
  // filter was added, before either field had a value.
  d->set_active(false);
  auto* df = d->add<MeshFilter>();
  df->mesh = own;
  df->mesh_name = "quad";
  // Activation runs the hook with a mesh already present, and the lookup by name must not replace
  // it.
  d->set_active(true);
  EXPECT_EQ(df->mesh, own) << "a mesh set in code is kept";
}

// Covers a filter on the template's root and a skinned renderer on an inactive child, so
// preloading has to visit inactive children and both component types.
TEST_F(MeshFiles, PreloadingATemplateLoadsItsMeshesAndLeavesTheTemplateAsItWas) {
  ASSERT_TRUE(write_mesh_file(full_mesh(), meshes().path_of("quad")));
  ASSERT_TRUE(write_mesh_file(full_mesh(), meshes().path_of("body")));
  World w;
  Object* tpl = w.create_asset("Prop");
  auto* f = tpl->add<MeshFilter>();
  f->mesh_name = "quad";
  Object* hidden = w.create_asset("Hidden", tpl);
  hidden->set_active(false);
  auto* skin = hidden->add<SkinnedMeshRenderer>();
  skin->mesh_name = "body";
  preload(tpl);
  EXPECT_EQ(f->mesh, nullptr) << "the template itself is not touched";
  // Loading fills the library alone; the child's renderer keeps its name and an empty mesh
  // pointer.
  EXPECT_EQ(skin->shared_mesh, nullptr);
  // Both were read then: with the files gone, the library still has them, and a copy finds them.
  fs::remove_all(root);
  EXPECT_NE(meshes().get("quad"), nullptr);
  EXPECT_NE(meshes().get("body"), nullptr);
  EXPECT_NE(instantiate(tpl)->get<MeshFilter>()->mesh, nullptr);
}

}  // namespace
}  // namespace eng::test
