// The four blades as generated: each cuts the runner's body (1.94 tall,
// standing where the blade passes) where its kind says, and keeps the half
// its reactions expect.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mesh/mesh_file.h"
#include "game/cutting/MeshCut.h"
#include "tests/game/cutting_system/cutting_fixture.h"

namespace cutting_test {
namespace {

// Slices the generated runner body at the height of each blade template and compares the vertical
// extents of the two halves with those of the whole body. HeightOf reduces a mesh to its lowest
// and highest vertex, and the inverted start values let the first vertex set both. Which half
// counts as kept or thrown comes from the blade's own Cutter, so the generated settings are tested
// together with the geometry. The last block only reads reaction flags and cuts nothing.
struct Extent {
  float low = 1e9f, high = -1e9f;
};
// A mesh without vertices keeps low at 1e9 and high at -1e9, so it reaches neither head nor feet
// in the checks below.
Extent HeightOf(const CutterMesh& m) {
  Extent e;
  for (const eng::vec3& v : m.Vertices) {
    e.low = std::min(e.low, v.y);
    e.high = std::max(e.high, v.y);
  }
  return e;
}

TEST_F(CuttingWorld, EachBladeKindCutsTheBodyWhereItsReactionSays) {
  std::shared_ptr<eng::Mesh> body = eng::meshes().get("runner/body");
  ASSERT_TRUE(body);
  const CutterMesh victim(body);
  const Extent whole = HeightOf(victim);
  ASSERT_NEAR(whole.high, 1.94f, 0.1f);

  MeshCut slicer;
  // The saw's kept half reaches both ends, so its plane has to split the body lengthwise rather
  // than across.
  struct Kind {
    const char* name;
    // The kept half reaches the head / the feet.
    bool keepsHead, keepsFeet;
  } kinds[] = {{"obstacles/low_blade", true, false},
               {"obstacles/pendulum", false, true},
               {"obstacles/saw", true, true}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    eng::Object* tpl = content->templates().get(k.name);
    ASSERT_NE(tpl, nullptr);
    CutterTrigger* trigger = tpl->get_in_children<CutterTrigger>(true);
    ASSERT_NE(trigger, nullptr);
    Cutter* cutter = trigger->object()->get<Cutter>();
    ASSERT_NE(cutter, nullptr) << "every blade has its Cutter";
    // Only the height is used for the plane's point; x and z become zero so that the plane meets a
    // body standing at the origin.
    const eng::vec3 at = trigger->object()->position();
    // The runner stands where the blade passes, its feet on the road.
    const CutterPlane plane(eng::vec3(0.0f, at.y, 0.0f), -trigger->object()->up(), at,
                            -trigger->object()->up());
    const auto halves = slicer.Cut(victim, plane);
    ASSERT_TRUE(halves.has_value()) << "the blade passes through the body";
    const Extent kept = HeightOf((*halves)[static_cast<size_t>(cutter->partIndexToSafe)]);
    const Extent thrown = HeightOf((*halves)[static_cast<size_t>(cutter->partIndexToCut)]);
    EXPECT_NE(cutter->partIndexToSafe, cutter->partIndexToCut);
    // Comparing booleans checks both directions: with a top of 1.94 the limit is 1.89, which a
    // head-keeping half must pass and any other must not.
    EXPECT_EQ(kept.high > whole.high - 0.05f, k.keepsHead);
    EXPECT_EQ(kept.low < whole.low + 0.05f, k.keepsFeet);
    // The end missing from the kept half must turn up in the thrown one.
    if (!k.keepsHead) {
      EXPECT_GT(thrown.high, whole.high - 0.05f);
    }
    if (!k.keepsFeet) {
      EXPECT_LT(thrown.low, whole.low + 0.05f);
    }
  }

  // The loop has already asserted these lookups for the three names used here, so the chain goes
  // without null checks.
  const auto reactions = [&](const char* name) {
    return content->templates()
        .get(name)
        ->get_in_children<CutterTrigger>(true)
        ->object()
        ->get<Cutter>();
  };
  EXPECT_TRUE(reactions("obstacles/low_blade")->makeCrowl);
  EXPECT_TRUE(reactions("obstacles/pendulum")->makeDizzy);
  EXPECT_TRUE(reactions("obstacles/saw")->makeHalf);
  CutterTrigger* press =
      content->templates().get("obstacles/press")->get_in_children<CutterTrigger>(true);
  EXPECT_FALSE(press->isCutObstacle);
  EXPECT_EQ(press->HitType, EObstacleHitType::Frontal);
}

}  // namespace
}  // namespace cutting_test
