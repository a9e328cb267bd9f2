// The runner's face: the atlas's tiles and where each lies, a face of one tile and a moving one,
// asking twice for the face shown, the object and texture modes, and the face every runner of the
// game wears.
#include <gtest/gtest.h>

#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/render/decal_projector.h"
#include "game/meta/FaceManager.h"
#include "tests/game/game_world.h"

namespace {

using eng::vec2;
using eng::vec4;

// These tests drive FaceManager by hand and read the result from its material and from the decal
// projector. MakeAtlasFace sets every atlas field first and calls BuildAtlas last, which works out
// the tile offsets; SetFace then picks a face and each frame moves it on. A face's id is its place
// in the list: 0 is the strained face and 1 the normal one. Only the last test loads the game's
// content and takes the manager from the runner template.
struct Face : game_test::GameWorld {
  FaceManager* face = nullptr;
  eng::DecalProjector* projector = nullptr;

  // A 4 x 2 atlas whose face 0 moves through tiles 4..7 and face 1 stays on tile 0.
  void MakeAtlasFace(std::vector<AtlasFaceSettings> faces) {
    eng::Object* o = w.create_object("Face");
    projector = w.create_object("Projector")->add<eng::DecalProjector>();
    face = o->add<FaceManager>();
    face->faceProjector = projector;
    face->useFaceAtlas = true;
    face->faceAtlasTexture = "faces/runner";
    face->faceAtlasResolution = {4, 2};
    face->atlasFaces = std::move(faces);
    // At 60 frames a second a tile of a moving face lasts about six frames; the frame counts in
    // the tests below rest on this.
    face->tileChangeTime = 0.1f;
    face->BuildAtlas();
  }
  vec2 Offset() const {
    // The vector holds the tile's size in x and y and its offset in z and w.
    const vec4 st = face->faceMaterial->get_vector("_ShadowTex_ST");
    return {st.z, st.w};
  }
};

TEST_F(Face, TheAtlasCountsItsTilesRowByRowFromTheTopLeft) {
  // Each pair is a first and a last tile, both included, so {4, 7} has four tiles and {0, 0} has
  // one.
  MakeAtlasFace({{4, 7}, {0, 0}});
  ASSERT_EQ(face->faceTileCoordinates.size(), 8u);
  // Offsets are measured from the bottom left while tiles are counted from the top. Tile 3 is the
  // fourth column of the upper row: 3 / 4 = 0.75 across and 0.5 up. Tile 4 begins the lower row at
  // 0, 0.
  const struct {
    size_t tile;
    vec2 offset;
  } cases[] = {{0, {0.0f, 0.5f}}, {3, {0.75f, 0.5f}}, {4, {0.0f, 0.0f}}, {7, {0.75f, 0.0f}}};
  for (const auto& c : cases) EXPECT_EQ(face->faceTileCoordinates[c.tile], c.offset) << c.tile;
  EXPECT_EQ(face->faceMaterial->get_vector("_ShadowTex_ST"), vec4(0.25f, 0.5f, 0.0f, 0.0f));
  EXPECT_EQ(face->faceMaterial->get_texture("_ShadowTex"), "faces/runner");
  // The atlas starts on the normal face; its tile shows at the next step, on the projector too.
  EXPECT_EQ(face->prevFaceId, FaceManager::kNormalFace);
  Frame();
  EXPECT_EQ(Offset(), vec2(0.0f, 0.5f));
  // The projector's rectangle puts the offset first and the size second, the other way round from
  // the material's vector.
  EXPECT_EQ(projector->uv_rect, vec4(0.0f, 0.5f, 0.25f, 0.5f));
  EXPECT_EQ(projector->texture, "faces/runner");
}

TEST_F(Face, AFaceOfOneTileStaysOnItAndAMovingFaceStepsRoundItsTiles) {
  MakeAtlasFace({{4, 7}, {2, 2}});
  EXPECT_TRUE(face->singleTileFace);
  // Forty frames are more than six tile times, so a face that wrongly moved would have left tile
  // 2.
  for (int i = 0; i < 40; ++i) {
    Frame();
    EXPECT_EQ(Offset(), face->faceTileCoordinates[2]);
  }
  face->SetFace(FaceManager::kStrainedFace);
  EXPECT_FALSE(face->singleTileFace);
  std::vector<vec2> seen;
  for (int i = 0; i < 60; ++i) {
    Frame();
    // Only changes are noted, so a tile held for several frames counts once.
    if (seen.empty() || seen.back() != Offset()) seen.push_back(Offset());
  }
  // Tiles 4, 5, 6, 7 and round again from 4.
  ASSERT_GE(seen.size(), 6u);
  // The sixth entry, i = 5, must be tile 4 + 5 % 4 = 5, on the second time round.
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], face->faceTileCoordinates[4 + i % 4]) << i;
}

TEST_F(Face, AskingAgainForTheFaceShownDoesNotRestartItAndUnknownFacesAreIgnored) {
  MakeAtlasFace({{4, 7}, {0, 0}});
  face->SetFace(FaceManager::kStrainedFace);
  Frames(25);
  // The index alone could match by chance after a full round of four tiles, so the time spent on
  // the tile is kept too.
  const int index = face->currentAtlasIndex;
  const float timer = face->tileChangeTimer;
  face->SetFace(FaceManager::kStrainedFace);
  EXPECT_EQ(face->currentAtlasIndex, index);
  EXPECT_FLOAT_EQ(face->tileChangeTimer, timer);
  // Only ids 0 and 1 exist here. An id past the list must leave the current face as it is.
  face->SetAtlasFace(5);
  EXPECT_EQ(face->currentAtlasFace, FaceManager::kStrainedFace);
}

TEST_F(Face, WithoutAnAtlasTheFaceIsAnObjectOrATexture) {
  face = w.create_object("Face")->add<FaceManager>();
  eng::Object* strained = w.create_object("Strained");
  eng::Object* normal = w.create_object("Normal");
  face->faces = {strained, normal};
  // As authored: the normal face shown.
  strained->set_active(false);
  face->SetFace(FaceManager::kNormalFace);
  EXPECT_FALSE(strained->active_self());
  face->SetFace(FaceManager::kStrainedFace);
  EXPECT_TRUE(strained->active_self());
  EXPECT_FALSE(normal->active_self());
  face->SetFace(FaceManager::kNormalFace);
  EXPECT_FALSE(strained->active_self());
  EXPECT_TRUE(normal->active_self());

  projector = w.create_object("Projector")->add<eng::DecalProjector>();
  face->faceProjector = projector;
  face->useStaticFace = true;
  face->faceTextures = {"faces/strained", "faces/normal"};
  // The normal face was asked for last, so starting with the strained one makes this a real
  // change.
  face->SetFace(FaceManager::kStrainedFace);
  EXPECT_EQ(projector->texture, "faces/strained");
  face->SetFace(FaceManager::kNormalFace);
  EXPECT_EQ(projector->texture, "faces/normal");
}

TEST_F(Face, EveryRunnerOfTheGameWearsTheAtlasFaceOnItsHead) {
  LoadContent();
  eng::Object* runner = eng::instantiate(content->templates().get("runner/runner"));
  ASSERT_NE(runner, nullptr);
  FaceManager* manager = runner->get_in_children<FaceManager>(true);
  ASSERT_NE(manager, nullptr);
  eng::DecalProjector* decal = manager->faceProjector.get();
  ASSERT_NE(decal, nullptr) << "made on the runner's face projector place";
  EXPECT_EQ(decal->object()->name(), "Projector_Face In Use");
  // The projector shows its tile only after a step, as with the atlas built by hand above.
  Frame();
  EXPECT_EQ(decal->texture, "faces/runner");
  EXPECT_EQ(decal->uv_rect, vec4(0.0f, 0.5f, 0.25f, 0.5f)) << "the normal face, tile 0";
}

}  // namespace
