/*
 * Keeps one material as the record of the current face texture and tile, and copies it to the
 * decal projector after each change. SetFace chooses the face in whichever mode is set; in atlas
 * mode it only resets counters, and on_update then draws the tiles as the timer fills. on_create
 * has to make the material first, because the methods that show a texture or a tile write to it
 * without checking it.
 */
#include "game/meta/FaceManager.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/render/decal_projector.h"

namespace {

constexpr const char* kFaceTexture = "_ShadowTex";
// The texture's tiling: scale x, y and offset x, y.
constexpr const char* kFaceTiling = "_ShadowTex_ST";

}  // namespace

void FaceManager::on_create() {
  faceManager = this;
  // The name is kept so that Projector can find the same place again under the runner once the
  // held projector is gone.
  if (eng::Object* place = projectorPlace.get()) {
    projectorPlaceName_ = place->name();
    // projectorSize applies only here; a projector named in the level data keeps its own size.
    if (!faceProjector) {
      faceProjector = place->get_or_add<eng::DecalProjector>();
      faceProjector->size = projectorSize;
    }
  }
  std::shared_ptr<eng::Material> reference = projectorMaterialReference.empty()
                                                 ? nullptr
                                                 : eng::materials().get(projectorMaterialReference);
  // The clone gives this face its own material, so a texture set here does not change the shared
  // reference.
  faceMaterial = reference ? reference->clone(reference->name + " (" + object()->name() + ")")
                           : std::make_shared<eng::Material>("Face (" + object()->name() + ")");
  faceMaterial->set_texture(kFaceTexture, faceRenderTexture);
  faceMaterial->set_vector(kFaceTiling, eng::vec4(1.0f, 1.0f, 0.0f, 0.0f));
  UpdateProjector();
  if (useStaticFace)
    start_routine(SelectFirstFace());
  else if (useFaceAtlas)
    BuildAtlas();
}

eng::Routine FaceManager::SelectFirstFace() {
  // The face objects are hidden while the projector takes over, for a frame.
  for (const eng::Ref<eng::Object>& face : faces)
    if (eng::Object* f = face.get()) f->set_active(false);
  co_await eng::next_frame();
  SetFace(kNormalFace);
}

// Rounds to whole tiles and takes at least one each way, so a zero resolution cannot divide by
// zero; 4 by 2 gives a scale of (0.25, 0.5).
eng::vec2 FaceManager::TileScale() const {
  const float columns = std::max(1.0f, std::round(faceAtlasResolution.x));
  const float rows = std::max(1.0f, std::round(faceAtlasResolution.y));
  return {1.0f / columns, 1.0f / rows};
}

void FaceManager::BuildAtlas() {
  const int columns = std::max(1, static_cast<int>(std::lround(faceAtlasResolution.x)));
  const int rows = std::max(1, static_cast<int>(std::lround(faceAtlasResolution.y)));
  // With 4 columns and 2 rows, tile 0 lies at (0, 0.5), tile 3 at (0.75, 0.5) and tile 4 at (0,
  // 0).
  faceTileCoordinates.clear();
  // Row by row from the top row down; offsets count rows from the bottom.
  for (int r = rows - 1; r >= 0; --r)
    for (int c = 0; c < columns; ++c)
      faceTileCoordinates.emplace_back(static_cast<float>(c) / static_cast<float>(columns),
                                       static_cast<float>(r) / static_cast<float>(rows));
  const eng::vec2 scale = TileScale();
  faceMaterial->set_vector(kFaceTiling, eng::vec4(scale.x, scale.y, 0.0f, 0.0f));
  faceMaterial->set_texture(kFaceTexture, faceAtlasTexture);
  UpdateProjector();
  SetFace(kNormalFace);
}

void FaceManager::SetAtlasFace(int id) {
  // on_update indexes atlasFaces with currentAtlasFace and checks only that it is not negative, so
  // an id outside the list must not get past here.
  if (id < 0 || id >= static_cast<int>(atlasFaces.size())) return;
  const AtlasFaceSettings& face = atlasFaces[static_cast<size_t>(id)];
  currentAtlasFace = id;
  currentAtlasIndex = face.StartTile;
  // The timer starts full, so the face's first tile shows at the next step.
  tileChangeTimer = tileChangeTime;
  singleTileFace = face.StartTile == face.EndTile;
}

void FaceManager::SetFace(int id) {
  if ((useStaticFace || useFaceAtlas) && id == prevFaceId) return;
  if (useStaticFace) {
    if (id >= 0 && id < static_cast<int>(faceTextures.size()))
      ShowTexture(faceTextures[static_cast<size_t>(id)]);
    prevFaceId = id;
  } else if (useFaceAtlas) {
    SetAtlasFace(id);
    prevFaceId = id;
  } else if (id >= 0 && id < static_cast<int>(faces.size())) {
    eng::Object* shown = faces[static_cast<size_t>(id)].get();
    // Object mode asks the object itself instead of prevFaceId, and an empty entry leaves the
    // present face up.
    if (shown && !shown->active_self()) {
      for (const eng::Ref<eng::Object>& face : faces)
        if (eng::Object* f = face.get()) f->set_active(false);
      shown->set_active(true);
    }
  }
}

void FaceManager::on_update() {
  if (!useFaceAtlas || currentAtlasFace < 0) return;
  // The frame that fills the timer draws nothing; the tile comes a frame later. At 0.1 seconds and
  // frames of 0.04, three frames count up to 0.12 and the fourth shows the tile.
  if (tileChangeTimer < tileChangeTime) {
    tileChangeTimer += world().time().delta_time();
    return;
  }
  const AtlasFaceSettings& face = atlasFaces[static_cast<size_t>(currentAtlasFace)];
  if (currentAtlasIndex >= 0 && currentAtlasIndex < static_cast<int>(faceTileCoordinates.size()))
    ShowTile(faceTileCoordinates[static_cast<size_t>(currentAtlasIndex)]);
  // The end tile is included: a face of tiles 4 to 6 runs 4, 5, 6, 4.
  currentAtlasIndex = currentAtlasIndex >= face.EndTile ? face.StartTile : currentAtlasIndex + 1;
  tileChangeTimer = 0.0f;
}

void FaceManager::ShowTexture(const std::string& texture) {
  faceMaterial->set_texture(kFaceTexture, texture);
  UpdateProjector();
}

void FaceManager::ShowTile(const eng::vec2& offset) {
  const eng::vec2 scale = TileScale();
  faceMaterial->set_vector(kFaceTiling, eng::vec4(scale.x, scale.y, offset.x, offset.y));
  UpdateProjector();
}

eng::DecalProjector* FaceManager::Projector() {
  // A cut runner carries on as a copy of its body, with a copy of the projector: the face follows
  // it there.
  if (!faceProjector && !projectorPlaceName_.empty())
    if (eng::Object* runner = object()->parent())
      if (eng::Object* place = runner->find_deep(projectorPlaceName_))
        faceProjector = place->get<eng::DecalProjector>();
  return faceProjector.get();
}

void FaceManager::UpdateProjector() {
  eng::DecalProjector* projector = Projector();
  if (!projector || !faceMaterial) return;
  projector->texture = faceMaterial->get_texture(kFaceTexture);
  const eng::vec4 tiling = faceMaterial->has_vector(kFaceTiling)
                               ? faceMaterial->get_vector(kFaceTiling)
                               : eng::vec4(1.0f, 1.0f, 0.0f, 0.0f);
  // The material puts scale first, the projector offset first: (0.25, 0.5, 0.75, 0) becomes (0.75,
  // 0, 0.25, 0.5).
  projector->uv_rect = eng::vec4(tiling.z, tiling.w, tiling.x, tiling.y);
}

void FaceManager::fields(eng::FieldVisitor& v) {
  v.field("faces", faces);
  v.field("faceProjector", faceProjector);
  v.field("projectorPlace", projectorPlace);
  v.field("projectorSize", projectorSize);
  v.field("faceRenderTexture", faceRenderTexture);
  v.field("projectorMaterialReference", projectorMaterialReference);
  v.field("useStaticFace", useStaticFace);
  v.field("faceTextures", faceTextures);
  v.field("useFaceAtlas", useFaceAtlas);
  v.field("faceAtlasTexture", faceAtlasTexture);
  v.field("faceAtlasResolution", faceAtlasResolution);
  v.field("atlasFaces", atlasFaces);
  v.field("tileChangeTime", tileChangeTime);
}
