// The spline room's components as data: the registered field lists are sound, and a segment
// written as a template file loads into a working spline, mesh and follower.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/data/instantiate.h"
#include "engine/data/json_fields.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/register.h"
#include "engine/spline/register.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_mesh.h"
#include "spline_fixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

TEST(SplineData, RegisteredTypesHaveSoundFieldLists) {
  TypeRegistry types;
  register_spline_types(types);
  for (const char* name : {"Spline", "SplineNode", "SplineFollower", "SplinePositioner",
                           "SplineProjector", "SplineMesh"})
    EXPECT_TRUE(types.contains(name)) << name;
  const std::vector<DataError> errors = find_component_type_errors(types);
  // Each error is added as its own non-fatal failure, so one run lists them all.
  for (const DataError& e : errors) ADD_FAILURE() << to_string(e);
}

TEST(SplineData, ChannelsReadAndWriteAsRecords) {
  SplineMesh sm;
  JsonReadContext ctx;
  std::vector<DataError> errors;
  // Both reads below append to this vector. The first must leave it empty, so that the single
  // error counted later can only come from the second.
  ctx.errors = &errors;
  const Json j = Json::parse(R"({"channels": [
      {"profile": [{"x": -3, "y": 0}, {"x": 3, "y": 0}], "uv_scale": 0.5, "material_slot": 1},
      {"profile": [{"x": 3, "y": 0}, {"x": 3, "y": 1}], "uv_rotation": 90}]})");
  read_fields(sm, j, "", ctx);
  // The message is evaluated only when the assertion fails, so front() is not called on an empty
  // vector.
  ASSERT_TRUE(errors.empty()) << to_string(errors.front());
  ASSERT_EQ(sm.channels.size(), 2u);
  EXPECT_EQ(sm.channels[0].profile, (std::vector<vec2>{{-3, 0}, {3, 0}}));
  EXPECT_FLOAT_EQ(sm.channels[0].uv_scale, 0.5f);
  EXPECT_EQ(sm.channels[0].material_slot, 1);
  EXPECT_FLOAT_EQ(sm.channels[1].uv_rotation, 90.0f);
  EXPECT_FLOAT_EQ(sm.channels[1].uv_scale, 1.0f) << "left out keeps the default";
  // Writing must give back what was read, under the same keys and in the same channel order.
  EXPECT_EQ(write_fields(sm)["channels"][1]["uv_rotation"], 90.0);

  // An unknown key is reported and not silently dropped, and its path carries the array index, so
  // a typo can be found in a long file.
  read_fields(sm, Json::parse(R"({"channels": [{"profil": []}]})"), "", ctx);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].json_path, "/channels/0/profil");
}

TEST(SplineData, ASegmentTemplateFileLoadsIntoAWorkingSegment) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id and test name keep tests that run at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() /
                        ("holdrun_spline_" + std::to_string(getpid()) + "_" + info->name());
  fs::remove_all(root);
  fs::create_directories(root / "templates");
  // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
  // closes the file before the library reads it.
  std::ofstream(root / "templates" / "segment.json") << R"({
    "name": "Segment",
    "components": [
      {"type": "Spline", "normalize_vertical": true, "samples_per_segment": 10},
      {"type": "SplineMesh", "channels": [{"profile": [{"x": -3, "y": 0}, {"x": 3, "y": 0}]}]}
    ],
    "children": [
      {"name": "NodesParent", "children": [
        {"name": "A", "components": [{"type": "SplineNode"}]},
        {"name": "B", "position": {"x": 0, "y": 0, "z": 40},
         "components": [{"type": "SplineNode", "up_twist": 10, "in_tangent": {"x": 0, "y": 0, "z": 40}}]}
      ]},
      {"name": "Runner", "components": [{"type": "SplineFollower", "spline": "#:Spline", "motion_offset": {"x": 1, "y": 0}}]}
    ]
  })";
  World w;
  TypeRegistry types;
  register_spline_types(types);
  register_mesh_types(types);
  TemplateLibrary library(w, types, root.string());
  Object* tpl = library.get("segment");
  // Load errors are printed before the null check, which ends the test, so a failed load also
  // shows its reason.
  for (const DataError& e : library.errors()) ADD_FAILURE() << to_string(e);
  ASSERT_NE(tpl, nullptr);

  Object* seg = instantiate(tpl);
  auto* spline = seg->get<Spline>();
  EXPECT_TRUE(spline->normalize_vertical);
  EXPECT_EQ(spline->node_count(), 2u);
  EXPECT_NEAR(spline->length(), 40.0f, 1e-3f);
  // One stretch between two nodes at 10 samples each, plus the closing one.
  EXPECT_EQ(spline->samples().size(), 11u);
  auto* sm = seg->get<SplineMesh>();
  ASSERT_NE(sm->mesh(), nullptr) << "a spline mesh entering the scene builds its mesh";
  // Eleven rings leave 10 gaps, and the two-point profile has one edge, which makes two triangles
  // per gap: 20 in all.
  EXPECT_EQ(sm->mesh()->triangle_count(), 10u * 2u);
  auto* f = seg->find_child("Runner")->get<SplineFollower>();
  // The "#:Spline" text in the file has become a pointer to the Spline on this copy's root.
  EXPECT_EQ(f->spline.get(), spline);
  // 40 is the very end, hence the comparison with evaluate(1.0). The offset of 1 is measured along
  // the sample's right and not world +X, because node B carries an up_twist.
  f->set_distance(40.0f);
  expect_near(f->object()->position(),
              spline->evaluate(1.0).position + spline->evaluate(1.0).right(), 1e-4f);
  fs::remove_all(root);
}

}  // namespace
}  // namespace eng::test
