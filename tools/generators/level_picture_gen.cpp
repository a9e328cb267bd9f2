// The level menu's pictures: each track seen from above, drawn from its own file. Every track in
// content/tracks is built the way a race builds it (in a scratch world, through its build frames)
// and its path, obstacles, start and finish are drawn in the colours of the environment the game
// scene gives its track index: the road over land, the land as an island in the sea where the
// environment has water. Each track also gets a boss version in the boss levels' colours, with a
// crown. Two more sprites go with them: the veil over a locked level's picture and the rounded
// card the items are made of.
//
// Usage: level_picture_gen <content dir> <output dir>
//   writes <output dir>/<track>.png and <track>_boss.png for every track file, locked.png and
//   card.png; the texture cache finds them as "levels/<name>" under content/generated/textures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/library.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/math/math.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/render/gl_context.h"
#include "engine/spline/spline.h"
#include "game/camera/CameraSetterManager.h"
#include "game/meta/SkinFiles.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/race/GameSetup.h"
#include "game/track/TrackFile.h"
#include "game/track/TrackParentScript.h"

namespace fs = std::filesystem;

namespace {

const char* const kProgram = "level_picture_gen";

// The picture is square: the menu's mask shows it square.
constexpr int kSize = 256;
// Free border round the track, as a share of the picture.
constexpr float kMargin = 0.14f;
// Widths in pixels of the picture.
constexpr float kRoadHalfWidth = 6.0f;
constexpr float kRoadEdge = 2.2f;
constexpr float kIslandRadius = 26.0f;
constexpr float kShoreWidth = 4.0f;
constexpr float kObstacleRadius = 7.5f;
constexpr float kEndRadius = 9.0f;
// Enough for the track's build frames and a spare, as level-check gives them.
constexpr int kBuildFrames = 8;
constexpr int kScratchScene = 99;
// Path samples per segment.
constexpr int kSamplesPerSegment = 48;
// Track indices per environment (the colour scheme's rule).
constexpr int kTrackIndicesPerEnvironment = 20;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb FromColor(const eng::Color& c) { return {c.r, c.g, c.b}; }

// The colours one picture is drawn in.
struct Palette {
  Rgb land, landDark;
  std::optional<Rgb> water, waterDeep;
  Rgb road, roadEdge;
  Rgb obstacle{0.9f, 0.22f, 0.2f};
  Rgb start{0.25f, 0.78f, 0.35f};
  bool crown = false;
};

struct Image {
  std::vector<Rgb> px = std::vector<Rgb>(static_cast<size_t>(kSize * kSize));
  std::vector<float> alpha = std::vector<float>(static_cast<size_t>(kSize * kSize), 1.0f);
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y * kSize + x)]; }

  // Blends `c` over every pixel by the coverage `cover(x, y)` gives (0..1), pixel centres.
  template <class Cover>
  void paint(const Rgb& c, Cover cover) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float k = std::clamp(
            cover(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
        if (k > 0.0f) at(x, y) = Mix(at(x, y), c, k);
      }
  }

  std::vector<uint8_t> rgba() const {
    std::vector<uint8_t> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      };
      out[i * 4] = byte(px[i].r);
      out[i * 4 + 1] = byte(px[i].g);
      out[i * 4 + 2] = byte(px[i].b);
      out[i * 4 + 3] = byte(alpha[i]);
    }
    return out;
  }
};

// Coverage of a shape edge at signed distance d (negative inside), one pixel of softening.
float Edge(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float SegmentDistance(eng::vec2 p, eng::vec2 a, eng::vec2 b) {
  const eng::vec2 ab = b - a;
  const float len2 = eng::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(eng::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return eng::magnitude(p - (a + ab * t));
}

float PathDistance(eng::vec2 p, const std::vector<eng::vec2>& path) {
  float best = 1e9f;
  for (size_t i = 1; i < path.size(); ++i)
    best = std::min(best, SegmentDistance(p, path[i - 1], path[i]));
  if (path.size() == 1) best = eng::magnitude(p - path[0]);
  return best;
}

// What a built track shows from above, in world x/z.
struct TrackShape {
  std::vector<eng::vec2> path;
  std::vector<eng::vec2> obstacles;
  std::optional<eng::vec2> finish;
};

bool WritePicture(const fs::path& path, const Image& image) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.string() + ".tmp";
  std::string error;
  if (!eng::write_png(temp.string(), kSize, kSize, image.rgba(), &error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return false;
  }
  fs::rename(temp, path, ec);
  if (ec)
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path.c_str(), ec.message().c_str());
  return !ec;
}

// The track from above, fitted into the picture with the start at the bottom.
Image Draw(const TrackShape& shape, const Palette& pal) {
  eng::vec2 lo(1e9f), hi(-1e9f);
  for (const eng::vec2& p : shape.path) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const eng::vec2 span = glm::max(hi - lo, eng::vec2(1.0f));
  const float inner = static_cast<float>(kSize) * (1.0f - 2.0f * kMargin);
  const float scale = inner / std::max(span.x, span.y);
  const eng::vec2 mid = (lo + hi) * 0.5f;
  // World +z (the way the track runs) is up in the picture; world +x to the right.
  auto toPixel = [&](eng::vec2 w) {
    return eng::vec2(static_cast<float>(kSize) * 0.5f + (w.x - mid.x) * scale,
                     static_cast<float>(kSize) * 0.5f - (w.y - mid.y) * scale);
  };
  std::vector<eng::vec2> path;
  for (const eng::vec2& p : shape.path) path.push_back(toPixel(p));

  Image img;
  const bool sea = pal.water.has_value();
  // Ground: the sea with the land as an island round the road, or land everywhere with a
  // darker ring round the road where there is no sea.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float v = static_cast<float>(y) / static_cast<float>(kSize - 1);
      img.at(x, y) =
          sea ? Mix(*pal.water, *pal.waterDeep, v * 0.7f) : Mix(pal.land, pal.landDark, v * 0.5f);
    }
  // Mown stripes across the land.
  auto stripes = [&](float x, float y) { return std::fmod(x + y, 28.0f) < 14.0f ? 0.18f : 0.0f; };
  if (sea) {
    img.paint({1, 1, 1}, [&](float x, float y) {
      return 0.8f * Edge(PathDistance({x, y}, path) - kIslandRadius - kShoreWidth);
    });
    img.paint(pal.land, [&](float x, float y) {
      return Edge(PathDistance({x, y}, path) - kIslandRadius);
    });
    img.paint(pal.landDark, [&](float x, float y) {
      return stripes(x, y) * Edge(PathDistance({x, y}, path) - kIslandRadius);
    });
  } else {
    img.paint(pal.landDark, [&](float x, float y) { return stripes(x, y); });
  }
  // The road: its edge, then its top.
  img.paint(pal.roadEdge, [&](float x, float y) {
    return Edge(PathDistance({x, y}, path) - kRoadHalfWidth - kRoadEdge);
  });
  img.paint(pal.road, [&](float x, float y) {
    return Edge(PathDistance({x, y}, path) - kRoadHalfWidth);
  });

  auto disc = [](eng::vec2 c, float r) {
    return [c, r](float x, float y) { return Edge(eng::magnitude(eng::vec2(x, y) - c) - r); };
  };
  for (const eng::vec2& o : shape.obstacles) {
    const eng::vec2 c = toPixel(o);
    img.paint({1, 1, 1}, disc(c, kObstacleRadius + 2.0f));
    img.paint(pal.obstacle, disc(c, kObstacleRadius));
  }
  if (!path.empty()) {
    img.paint({1, 1, 1}, disc(path.front(), kEndRadius + 2.0f));
    img.paint(pal.start, disc(path.front(), kEndRadius));
    // The finish: a chequered disc.
    const eng::vec2 f = shape.finish ? toPixel(*shape.finish) : path.back();
    img.paint({1, 1, 1}, disc(f, kEndRadius + 2.0f));
    img.paint({0.1f, 0.1f, 0.12f}, [&](float x, float y) {
      const bool dark = (static_cast<int>(std::floor((x - f.x) / 4.5f)) +
                         static_cast<int>(std::floor((y - f.y) / 4.5f))) %
                            2 ==
                        0;
      return dark ? Edge(eng::magnitude(eng::vec2(x, y) - f) - kEndRadius) : 0.0f;
    });
  }
  if (pal.crown) {
    // A gold crown in the corner farthest from the road: a band under three points, a ball on
    // each point, over a darker copy of itself for an edge.
    const Rgb gold{1.0f, 0.8f, 0.2f}, shade{0.6f, 0.36f, 0.05f};
    const float half = 32.0f;
    eng::vec2 corner{half + 14.0f};
    float best = -1.0f;
    for (const eng::vec2& c :
         {eng::vec2(46.0f, 46.0f), eng::vec2(kSize - 46.0f, 46.0f), eng::vec2(46.0f, kSize - 46.0f),
          eng::vec2(kSize - 46.0f, kSize - 46.0f)}) {
      const float d = PathDistance(c, path);
      if (d > best) {
        best = d;
        corner = c;
      }
    }
    // The outline, y down from the points' tips: 64 wide and 44 high about `corner`.
    std::vector<eng::vec2> outline;
    for (const eng::vec2& p :
         {eng::vec2(-32, 22), eng::vec2(-32, -12), eng::vec2(-16, 4), eng::vec2(0, -22),
          eng::vec2(16, 4), eng::vec2(32, -12), eng::vec2(32, 22)})
      outline.push_back(corner + p);
    auto inside = [&](eng::vec2 q, float grow) {
      // Even-odd rule on the outline pushed out from its middle by `grow`.
      bool in = false;
      for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const eng::vec2 a = corner + (outline[i] - corner) * (1.0f + grow / half);
        const eng::vec2 b = corner + (outline[j] - corner) * (1.0f + grow / half);
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
          in = !in;
      }
      return in;
    };
    auto crown = [&](float grow) {
      return [&, grow](float x, float y) {
        // Four by four samples in the pixel smooth the edges.
        int n = 0;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j)
            n += inside({x - 0.375f + 0.25f * static_cast<float>(i),
                         y - 0.375f + 0.25f * static_cast<float>(j)},
                        grow)
                     ? 1
                     : 0;
        return static_cast<float>(n) / 16.0f;
      };
    };
    img.paint(shade, crown(4.0f));
    img.paint(gold, crown(0.0f));
    for (const eng::vec2& tip : {eng::vec2(-32, -12), eng::vec2(0, -22), eng::vec2(32, -12)}) {
      img.paint(shade, disc(corner + tip, 7.5f));
      img.paint(gold, disc(corner + tip, 5.5f));
    }
    img.paint(shade, [&](float x, float y) {
      return std::fabs(y - (corner.y + 12.0f)) < 1.6f && std::fabs(x - corner.x) < 30.0f ? 1.0f
                                                                                         : 0.0f;
    });
  }
  return img;
}

// A dark veil with diagonal stripes, laid over a locked level's picture.
Image LockedVeil() {
  Image img;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool stripe = std::fmod(static_cast<float>(x + y), 40.0f) < 20.0f;
      img.at(x, y) = stripe ? Rgb{0.16f, 0.17f, 0.24f} : Rgb{0.22f, 0.23f, 0.31f};
      img.alpha[static_cast<size_t>(y * kSize + x)] = 0.72f;
    }
  return img;
}

// A white card with rounded corners, for an item 300 x 400 canvas units: drawn at 150 x 200 and
// shown twice as large, its corners stay round.
bool WriteCard(const fs::path& path) {
  const int w = 150, h = 200;
  const float radius = 14.0f;
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h) * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float qx = std::max(std::fabs(px - w * 0.5f) - (w * 0.5f - radius), 0.0f);
      const float qy = std::max(std::fabs(py - h * 0.5f) - (h * 0.5f - radius), 0.0f);
      const float d = std::sqrt(qx * qx + qy * qy) - radius;
      rgba[static_cast<size_t>(y * w + x) * 4 + 3] =
          static_cast<uint8_t>(std::lround(Edge(d) * 255.0f));
    }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.string() + ".tmp";
  std::string error;
  if (!eng::write_png(temp.string(), w, h, rgba, &error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return false;
  }
  fs::rename(temp, path, ec);
  return !ec;
}

// ---- The game scene: which track index each track has, and each environment's colours ----------

struct SceneFacts {
  // "tracks/track01" -> its index in the race controller's track list.
  std::map<std::string, int> trackIndex;
  std::vector<int> settingsOrder;
  std::vector<std::string> floors, waters;
};

void FindComponents(const nlohmann::json& j, const std::string& type,
                    std::vector<const nlohmann::json*>& out) {
  if (j.is_object()) {
    if (auto t = j.find("type"); t != j.end() && t->is_string() && *t == type) out.push_back(&j);
    for (const auto& [k, v] : j.items()) FindComponents(v, type, out);
  } else if (j.is_array()) {
    for (const auto& v : j) FindComponents(v, type, out);
  }
}

std::optional<SceneFacts> ReadScene(const fs::path& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", kProgram, file.c_str());
    return std::nullopt;
  }
  nlohmann::json scene;
  try {
    scene = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: not JSON: %s\n", kProgram, file.c_str(), e.what());
    return std::nullopt;
  }
  std::vector<const nlohmann::json*> race, scheme;
  FindComponents(scene, "GameManager", race);
  FindComponents(scene, "ColorScheme", scheme);
  auto strings = [](const nlohmann::json& c, const char* key, std::vector<std::string>& out) {
    if (auto it = c.find(key); it != c.end() && it->is_array())
      for (const auto& v : *it) out.push_back(v.is_string() ? v.get<std::string>() : std::string());
  };
  SceneFacts facts;
  if (race.empty() || !race.front()->contains("trackParents") ||
      !(*race.front())["trackParents"].is_array()) {
    std::fprintf(stderr, "%s: %s: no GameManager with a trackParents list\n", kProgram,
                 file.c_str());
    return std::nullopt;
  }
  const nlohmann::json& list = (*race.front())["trackParents"];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].is_string()) {
      std::string name = list[i].get<std::string>();
      if (name.rfind("tpl:", 0) == 0) name = name.substr(4);
      facts.trackIndex.emplace(name, static_cast<int>(i));
    }
  if (!scheme.empty()) {
    const nlohmann::json& c = *scheme.front();
    if (auto it = c.find("settingsOrder"); it != c.end() && it->is_array())
      for (const auto& v : *it)
        facts.settingsOrder.push_back(v.is_number_integer() ? v.get<int>() : 0);
    strings(c, "materialFloor", facts.floors);
    strings(c, "materialWater", facts.waters);
  }
  return facts;
}

// The environment of a track index, as the colour scheme picks it.
int EnvironmentOf(const SceneFacts& facts, int trackIndex) {
  if (facts.settingsOrder.empty() || trackIndex < 0) return 0;
  size_t block = static_cast<size_t>(trackIndex / kTrackIndicesPerEnvironment);
  block = std::min(block, facts.settingsOrder.size() - 1);
  return facts.settingsOrder[block];
}

Palette EnvironmentPalette(const SceneFacts& facts, int environment) {
  Palette pal;
  pal.land = {0.55f, 0.82f, 0.45f};
  pal.landDark = {0.38f, 0.62f, 0.36f};
  const size_t e = static_cast<size_t>(std::max(environment, 0));
  if (e < facts.floors.size())
    if (auto floor = eng::materials().get(facts.floors[e])) {
      if (floor->has_color("_ColorMain")) pal.land = FromColor(floor->get_color("_ColorMain"));
      if (floor->has_color("_MidColor")) pal.landDark = FromColor(floor->get_color("_MidColor"));
    }
  if (e < facts.waters.size() && !facts.waters[e].empty())
    if (auto water = eng::materials().get(facts.waters[e])) {
      pal.water = water->has_color("_DepthGradientShallow")
                      ? FromColor(water->get_color("_DepthGradientShallow"))
                      : Rgb{0.36f, 0.86f, 0.92f};
      pal.waterDeep = water->has_color("_DepthGradientDeep")
                          ? FromColor(water->get_color("_DepthGradientDeep"))
                          : Rgb{0.1f, 0.45f, 0.78f};
    }
  pal.road = {0.93f, 0.91f, 0.86f};
  pal.roadEdge = {0.72f, 0.7f, 0.66f};
  if (auto road = eng::materials().get("track")) {
    if (road->has_color("_ColorMain")) pal.road = FromColor(road->get_color("_ColorMain"));
    if (road->has_color("_MidColor")) pal.roadEdge = FromColor(road->get_color("_MidColor"));
  }
  return pal;
}

// The boss levels' colours: a dark red land in a purple sea, a golden road.
Palette BossPalette() {
  Palette pal;
  pal.land = {0.55f, 0.16f, 0.22f};
  pal.landDark = {0.42f, 0.1f, 0.18f};
  pal.water = Rgb{0.3f, 0.14f, 0.45f};
  pal.waterDeep = Rgb{0.12f, 0.05f, 0.24f};
  pal.road = {1.0f, 0.86f, 0.45f};
  pal.roadEdge = {0.7f, 0.45f, 0.12f};
  pal.obstacle = {0.1f, 0.1f, 0.12f};
  pal.crown = true;
  return pal;
}

std::optional<TrackShape> BuildShape(eng::World& world, eng::Object* tpl, const std::string& name) {
  eng::Object* managerObject = world.create_object("CameraSetterManager");
  auto* manager = managerObject->add<CameraSetterManager>();
  eng::Object* copy = eng::instantiate(tpl);
  auto* track = copy->get<TrackParentScript>();
  if (!track) {
    std::fprintf(stderr, "%s: %s: the template is not a track\n", kProgram, name.c_str());
    return std::nullopt;
  }
  // Drawn in the authored order; a shuffled race keeps the ends and only reorders the middle.
  track->randomChild = false;
  track->cameraSetterManager = manager;
  {
    eng::LogCapture quiet;
    for (int i = 0; i < kBuildFrames && !track->trackIsReady; ++i) world.frame(1.0f / 60.0f);
  }
  if (!track->trackIsReady) {
    std::fprintf(stderr, "%s: %s: the track did not finish building in %d frames\n", kProgram,
                 name.c_str(), kBuildFrames);
    return std::nullopt;
  }
  TrackShape shape;
  for (const eng::Ref<eng::Spline>& s : track->splineComputers) {
    if (!s) continue;
    for (int i = 0; i <= kSamplesPerSegment; ++i) {
      const eng::vec3 p = s->evaluate(static_cast<double>(i) / kSamplesPerSegment).position;
      shape.path.emplace_back(p.x, p.z);
    }
  }
  // The build hangs the obstacles and zones where the race wants them, not all under the
  // track's root; the scratch world holds this track alone.
  for (const ObstacleScript* o : world.find_objects_of_type<ObstacleScript>()) {
    const eng::vec3 p = o->object()->position();
    shape.obstacles.emplace_back(p.x, p.z);
  }
  for (eng::Object* o : world.find_with_tag("Finish")) {
    const eng::vec3 p = o->position();
    shape.finish = eng::vec2(p.x, p.z);
    break;
  }
  world.load_scene(kScratchScene);
  world.frame(1.0f / 60.0f);
  if (shape.path.empty()) {
    std::fprintf(stderr, "%s: %s: the track has no path\n", kProgram, name.c_str());
    return std::nullopt;
  }
  return shape;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <content dir> <output dir>\n", kProgram);
    return 2;
  }
  const std::string content = argv[1];
  const fs::path out = argv[2];
  const std::optional<SceneFacts> facts = ReadScene(fs::path(content) / "scenes" / "game.json");
  if (!facts) return 1;

  eng::World world;
  world.make_current();
  world.register_scene(kScratchScene, "pictures", [](eng::World&) {});
  eng::TypeRegistry types;
  RegisterGameTypes(types);
  eng::materials().set_content_root(content);
  eng::AnimationLibrary::shared().set_content_root(content);
  eng::meshes().set_content_root(content);
  eng::TemplateLibrary library(world, types, content);
  const std::shared_ptr<TrackFiles> tracks = InstallTrackLoader(library);
  InstallSkinLoader(library);

  bool ok = WritePicture(out / "locked.png", LockedVeil()) && WriteCard(out / "card.png");
  const std::vector<std::string> names = tracks->TrackNames();
  if (names.empty()) {
    std::fprintf(stderr, "%s: no track files in %s/tracks\n", kProgram, content.c_str());
    return 1;
  }
  for (const std::string& name : names) {
    eng::Object* tpl = library.get(name);
    if (!tpl) {
      for (const eng::DataError& e : library.errors())
        std::fprintf(stderr, "%s: %s\n", kProgram, eng::to_string(e).c_str());
      std::fprintf(stderr, "%s: %s does not load\n", kProgram, tracks->TrackPath(name).c_str());
      ok = false;
      continue;
    }
    const std::optional<TrackShape> shape = BuildShape(world, tpl, tracks->TrackPath(name));
    if (!shape) {
      ok = false;
      continue;
    }
    const auto index = facts->trackIndex.find(name);
    const int environment =
        EnvironmentOf(*facts, index == facts->trackIndex.end() ? 0 : index->second);
    const std::string file = name.substr(std::string(TrackFiles::kTrackPrefix).size());
    ok = WritePicture(out / (file + ".png"),
                      Draw(*shape, EnvironmentPalette(*facts, environment))) &&
         ok;
    ok = WritePicture(out / (file + "_boss.png"), Draw(*shape, BossPalette())) && ok;
  }
  return ok ? 0 : 1;
}
