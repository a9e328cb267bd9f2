// A runner's face: an expression projected onto the front of its head, switched by the runner
// between the strained face (id 0, while it leans hard into a run past an obstacle) and the normal
// one (id 1). Three ways to keep the faces:
//  - object mode (neither flag set): `faces` are objects, each carrying its own projection; the
//    face shown is the one object active;
//  - static mode (useStaticFace): one texture per face in `faceTextures`, swapped on the projector;
//  - atlas mode (useFaceAtlas): one texture of columns x rows tiles; a face is a run of tiles
//    (StartTile..EndTile) stepped through every tileChangeTime seconds, so a face can move.
// The face material (a copy of projectorMaterialReference) holds what the projector shows: its
// "_ShadowTex" texture and that texture's tile offset and scale ("_ShadowTex_ST": scale x, y,
// offset x, y). The projector follows the material. The projector finds the head by its bounds, so
// it stays on the face while the runner stands or runs upright and shows no face from behind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class DecalProjector;
class Material;
}  // namespace eng

struct AtlasFaceSettings {
  // The face's tiles, inclusive; tile 0 is the atlas's top-left one, counted row by row.
  int StartTile = 0;
  int EndTile = 0;

  void fields(eng::FieldVisitor& v) {
    v.field("StartTile", StartTile);
    v.field("EndTile", EndTile);
  }
};

class FaceManager : public eng::Component {
  ENG_COMPONENT(FaceManager)
 public:
  static constexpr int kStrainedFace = 0;
  static constexpr int kNormalFace = 1;

  // The face created last.
  static inline eng::Ref<FaceManager> faceManager;

  // Object mode: the face objects by face id.
  std::vector<eng::Ref<eng::Object>> faces;
  // The projector; when none is named, one is made on projectorPlace (the runner's
  // "Projector_Face In Use", in front of the face looking back at it) with projectorSize.
  eng::Ref<eng::DecalProjector> faceProjector;
  eng::Ref<eng::Object> projectorPlace;
  eng::vec3 projectorSize{0.3f, 0.3f, 0.9f};
  // The texture the projector starts with (a blank face until one is chosen).
  std::string faceRenderTexture;
  // The face material's template (a name under content/materials; a plain material without).
  std::string projectorMaterialReference;
  std::shared_ptr<eng::Material> faceMaterial;

  bool useStaticFace = false;
  // Static mode: a texture per face id.
  std::vector<std::string> faceTextures;

  bool useFaceAtlas = false;
  std::string faceAtlasTexture;
  // Columns and rows of the atlas.
  eng::vec2 faceAtlasResolution{1.0f, 1.0f};
  std::vector<AtlasFaceSettings> atlasFaces;
  // Seconds each tile of a moving face shows.
  float tileChangeTime = 0.1f;

  int prevFaceId = -1;
  // The atlas face shown (-1 before one), the tile it shows next, whether it has one tile only,
  // the time since the last tile, and every tile's offset (row by row from the top).
  int currentAtlasFace = -1;
  int currentAtlasIndex = 0;
  bool singleTileFace = false;
  float tileChangeTimer = 0.0f;
  std::vector<eng::vec2> faceTileCoordinates;

  // Shows the face (0 strained, 1 normal). In static and atlas mode asking for the face already
  // shown changes nothing, so a moving face is not restarted.
  void SetFace(int id);
  // Atlas mode: makes the face current from its first tile; ids with no face are ignored.
  void SetAtlasFace(int id);
  // The atlas's tile offsets and the face material's tile scale; then the normal face.
  void BuildAtlas();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
  void on_update() override;

 private:
  eng::Routine SelectFirstFace();
  void ShowTexture(const std::string& texture);
  void ShowTile(const eng::vec2& offset);
  eng::vec2 TileScale() const;
  eng::DecalProjector* Projector();
  void UpdateProjector();

  std::string projectorPlaceName_;
};
