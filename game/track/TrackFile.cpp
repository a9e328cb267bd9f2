// Builds track templates from track files and segment objects from piece files. Each segment is
// made in three passes: the objects first (segment, nodes, zones, cameras, obstacles), then every
// component field read through the data room's readers (so a reference may name an object made
// later, and an unknown field or a wrong type reads exactly as in any object file), then what
// needs the finished spline: the end marker of the last node and the zones' places along it.
#include "game/track/TrackFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "engine/data/instantiate.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_mesh.h"
#include "engine/spline/spline_node.h"
#include "engine/spline/spline_positioner.h"
#include "game/camera/CameraSetter.h"
#include "game/meta/AdsQuestionManager.h"
#include "game/track/TrackParentScript.h"
#include "game/track/TrackPartOffsetScript.h"

namespace fs = std::filesystem;
using eng::Json;

namespace {

// Physics layer of everything runners stand on.
constexpr int kGroundLayer = 9;

// Keys that BuildTrack handles itself. It names them to add_fields as ones to leave out, and the
// other top-level keys are read as TrackParentScript fields.
const char* const kTrackKeys[] = {"segments", "name", "camera", "runOrWait"};
// A closed list: Build reports any other key, in the piece and in the track's own entry alike. A
// new segment key has to be added here as well as read there.
const char* const kSegmentKeys[] = {
    "piece",  "name",        "nodes", "profile", "normalize_vertical",
    "mirror", "offsetInfos", "zones", "finish",  "fall"};
// A zone's own keys; the rest of a zone entry are CameraSetter fields.
const std::vector<std::string> kZoneKeys = {"at",     "name",     "tag",     "enabled",
                                            "camera", "obstacle", "children"};
const char* const kCameraKeys[] = {"preset", "position", "rotation", "fov"};

template <size_t N>
bool IsOneOf(const std::string& key, const char* const (&list)[N]) {
  return std::find(std::begin(list), std::end(list), key) != std::end(list);
}

template <size_t N>
std::string ListOf(const char* const (&list)[N]) {
  std::string out;
  for (const char* k : list) out += std::string(out.empty() ? "" : ", ") + k;
  return out;
}

// Prints 12.0 as "12" and 7.5 as "7.5", at six significant digits. Zone names use it as well as
// error messages.
std::string FormatDistance(float d) { return fmt::format("{:g}", d); }

// The run-or-wait prompt's values a track may set, with the range each must keep.
struct PromptValue {
  const char* key;
  // A pointer to member lets one loop in RunOrWait write whichever field the key names.
  float AdsQuestionManager::*field;
  float min, max;
};
// RunOrWait's error texts spell out these keys by hand, so a new row needs them changed too.
const PromptValue kPromptValues[] = {
    {"touchDelay", &AdsQuestionManager::touchDelay, 0.0f, 5.0f},
    {"pressedYDrag", &AdsQuestionManager::pressedYDrag, 0.0f, 500.0f},
    {"time", &AdsQuestionManager::time, 0.0f, 60.0f},
};

// "runOrWait": true for the shipped prompt, false for none, or an object of its values. The
// prompt (the component and its overlay) is the template TrackFiles::kPromptTemplate, placed
// under the track's root so that it comes and goes with the level.
void RunOrWait(eng::TemplateLibrary& library, eng::EntryBuilder& top, const Json& value,
               eng::Object* root) {
  const std::string at = "/runOrWait";
  if (!value.is_boolean() && !value.is_object()) {
    top.error(at, std::string("expected true, false or an object of the prompt's values (") +
                      "touchDelay, pressedYDrag, time), got " + eng::json_kind(value));
    return;
  }
  if (value.is_boolean() && !value.get<bool>()) return;
  bool ok = true;
  // Values are collected first and written only after the whole object has passed, so a refused
  // object does not create a prompt. With plain true the list stays empty and the template's own
  // values stand.
  std::vector<std::pair<const PromptValue*, float>> values;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const PromptValue* known = nullptr;
      for (const PromptValue& p : kPromptValues)
        if (it.key() == p.key) known = &p;
      const std::string where = at + "/" + it.key();
      if (!known) {
        top.error(where, "unknown key: the prompt takes touchDelay, pressedYDrag and time");
        ok = false;
        continue;
      }
      const double v = it->is_number() ? it->get<double>() : 0.0;
      if (!it->is_number() || !std::isfinite(v) || v < known->min || v > known->max) {
        top.error(where,
                  fmt::format("expected a number from {:g} to {:g}, got {}", known->min, known->max,
                              it->is_number() ? it->dump() : eng::json_kind(*it)));
        ok = false;
        continue;
      }
      values.emplace_back(known, static_cast<float>(v));
    }
  }
  // Checked after the loop, so that each bad value gets its own error in a single load.
  if (!ok) return;
  std::string why;
  eng::Object* tpl = library.find_for(TrackFiles::kPromptTemplate, true, why);
  if (!tpl) {
    top.error(at, "the run-or-wait prompt: " + why);
    return;
  }
  eng::Object* prompt = eng::instantiate_asset(tpl, root);
  auto* manager = prompt->get<AdsQuestionManager>();
  if (!manager) {
    top.error(at, std::string("the template '") + TrackFiles::kPromptTemplate +
                      "' has no AdsQuestionManager on its root");
    return;
  }
  for (const auto& [p, v] : values) manager->*(p->field) = v;
}

// One file's part in a segment: the piece file, or the track file's segment entry. Errors in a
// value name the file it came from.
struct FilePart {
  // entry points into a parsed document held elsewhere, either in pieces_ or by BuildTrack's
  // caller, and that document must outlive the build. Callers leave build null; SegmentBuild's
  // constructor fills it in.
  const Json* entry = nullptr;
  std::string file;
  std::string path;
  eng::EntryBuilder* build = nullptr;
};

// A value with where it was written.
struct Located {
  // Null means the key was not written, so test the Located as a bool before using * or ->. source
  // must also be set before error is called.
  const Json* value = nullptr;
  const FilePart* source = nullptr;
  std::string path;
  explicit operator bool() const { return value != nullptr; }
  const Json& operator*() const { return *value; }
  const Json* operator->() const { return value; }
  void error(const std::string& message) const { source->build->error(path, message); }
};

struct ZoneInput {
  float at = 0.0f;
  Located entry;
};

// Every number of the format's own keys goes through here first.
bool NumbersOk(const Json& j, std::string& why) {
  return eng::json_numbers_within(j, TrackFiles::kMaxNumber, why);
}

std::string TooMany(size_t count, size_t most, const char* what) {
  return "expected at most " + std::to_string(most) + " " + what + ", got " + std::to_string(count);
}

// Vectors in this format's own keys may be written [x, y, z] as well as {"x", "y", "z"}.
bool ReadVec3(const Json& j, eng::vec3& v, std::string& why) {
  // The limit is checked on the JSON, before any conversion to float.
  if (!NumbersOk(j, why)) return false;
  if (j.is_array()) {
    if (j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
      why = "expected [x, y, z] (three numbers)";
      return false;
    }
    v = eng::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    return true;
  }
  if (!j.is_object()) {
    why = std::string("expected [x, y, z] or {\"x\", \"y\", \"z\"}, got ") + eng::json_kind(j);
    return false;
  }
  return eng::json_to_value(j, v, why);
}

bool ReadVec2(const Json& j, eng::vec2& v, std::string& why) {
  if (!NumbersOk(j, why)) return false;
  if (j.is_array()) {
    if (j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
      why = "expected [x, y] (two numbers)";
      return false;
    }
    v = eng::vec2(j[0].get<float>(), j[1].get<float>());
    return true;
  }
  if (!j.is_object()) {
    why = std::string("expected [x, y] or {\"x\", \"y\"}, got ") + eng::json_kind(j);
    return false;
  }
  return eng::json_to_value(j, v, why);
}

// Reads a value and, on failure, reports it at the place it was written, so callers need only the
// result to decide whether to go on. Bools and strings skip the number limit, and a vec3 may also
// be given as a list.
template <class T>
bool Read(const Located& at, T& v) {
  std::string why;
  bool ok;
  if constexpr (std::is_same_v<T, eng::vec3>)
    ok = ReadVec3(*at, v, why);
  else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>)
    ok = eng::json_to_value(*at, v, why);
  else
    ok = NumbersOk(*at, why) && eng::json_to_value(*at, v, why);
  if (!ok) at.error(why);
  return ok;
}

// The segment being built, with the two files it may come from.
class SegmentBuild {
 public:
  // `piece` and `own` are the piece file's entry and the track file's entry (either may be absent,
  // not both), each with its file and JSON path.
  SegmentBuild(eng::TemplateLibrary& library, std::vector<eng::DataError>& errors,
               std::optional<FilePart> piece, std::optional<FilePart> own,
               std::string defaultCamera)
      : library_(library), defaultCamera_(std::move(defaultCamera)) {
    // The part is copied so that its build pointer can be set, and piece_ and own_ then point at
    // these member copies. Moving a SegmentBuild would leave those pointers, and the source in
    // each Located, aimed at the old object. Each file gets its own builder because errors carry
    // the builder's file name.
    if (piece) {
      pieceSource_ = *piece;
      pieceBuild_ = std::make_unique<eng::EntryBuilder>(library, piece->file, errors);
      pieceBuild_->set_number_limit(TrackFiles::kMaxNumber);
      pieceSource_.build = pieceBuild_.get();
      piece_ = &pieceSource_;
    }
    if (own) {
      ownSource_ = *own;
      ownBuild_ = std::make_unique<eng::EntryBuilder>(library, own->file, errors);
      ownBuild_->set_number_limit(TrackFiles::kMaxNumber);
      ownSource_.build = ownBuild_.get();
      own_ = &ownSource_;
    }
  }

  // The instance's value if it gives one, else the piece's.
  Located Get(const char* key) const {
    // The track's entry is searched first, and a key found there replaces the piece's value whole:
    // nodes in the entry are not mixed with the piece's nodes. Zones are the exception, as Zones()
    // reads both lists itself.
    for (const FilePart* s : {own_, piece_}) {
      if (!s) continue;
      if (auto it = s->entry->find(key); it != s->entry->end())
        return Located{&*it, s, s->path + eng::json_path_key(key)};
    }
    return {};
  }

  // Has to run before ReadFieldsAndFinish, which works on the objects and the queued fields left
  // behind by it.
  eng::Object* Build(eng::Object* parent, const std::string& defaultName, TrackSegmentSource& info);
  void ReadFieldsAndFinish();
  // The built spline's length; zero before ReadFieldsAndFinish or without nodes.
  float Length() const { return nodes_.size() < 2 ? 0.0f : spline_->length(); }

 private:
  void Nodes(const Located& nodes);
  void Profile(const Located& profile);
  void Zones();
  void Zone(const ZoneInput& z);
  void Camera(eng::Object* zone, const Located& camera, const Located& zoneEntry);
  eng::Object* CameraPreset(const std::string& name, const Located& where);
  void Place(eng::Object* o, float distance) const;

  eng::TemplateLibrary& library_;
  FilePart pieceSource_, ownSource_;
  std::unique_ptr<eng::EntryBuilder> pieceBuild_, ownBuild_;
  const FilePart* piece_ = nullptr;
  const FilePart* own_ = nullptr;
  std::string defaultCamera_;

  eng::Object* segment_ = nullptr;
  eng::Object* nodesParent_ = nullptr;
  eng::Object* obstaclesParent_ = nullptr;
  eng::Spline* spline_ = nullptr;
  bool mirror_ = false;
  // Stays empty when the node list is refused. Length and ReadFieldsAndFinish take fewer than two
  // nodes to mean there is no curve to measure or place on.
  std::vector<eng::Object*> nodes_;
  Located nodesAt_;
  eng::Object* finishMarker_ = nullptr;
  float finish_ = 0.0f;
  std::vector<std::pair<eng::Object*, float>> placed_;  // zones and their distances
  // Valid only while Build runs: BuildTrack moves the info into its source list straight
  // afterwards, so ReadFieldsAndFinish must not use it.
  TrackSegmentSource* info_ = nullptr;
};

// Makes the segment's objects and queues their component fields, without reading those fields yet.
// Most errors are reported and the build goes on, so a single load can list several problems;
// whether the result is usable is judged from the error list.
eng::Object* SegmentBuild::Build(eng::Object* parent, const std::string& defaultName,
                                 TrackSegmentSource& info) {
  info_ = &info;
  for (const FilePart* s : {piece_, own_}) {
    if (!s) continue;
    for (auto it = s->entry->begin(); it != s->entry->end(); ++it)
      if (!IsOneOf(it.key(), kSegmentKeys))
        s->build->error(s->path + eng::json_path_key(it.key()),
                        "unknown key '" + it.key() +
                            "' in a segment (expected one of: " + ListOf(kSegmentKeys) + ")");
  }

  // The entry's name goes before the piece's, and that before the default, which is the piece's
  // name or "Segment 3" for the entry at index 3.
  std::string name = defaultName;
  if (Located n = Get("name")) Read(n, name);
  info.name = name;
  segment_ = library_.world().create_asset(name, parent);
  nodesParent_ = library_.world().create_asset("NodesParent", segment_);
  obstaclesParent_ = library_.world().create_asset("ObstaclesParent", segment_);

  spline_ = segment_->add<eng::Spline>();
  spline_->nodes_parent = nodesParent_;
  spline_->normalize_vertical = true;
  if (Located nv = Get("normalize_vertical")) Read(nv, spline_->normalize_vertical);
  if (Located m = Get("mirror")) Read(m, mirror_);
  if (Located f = Get("fall")) Read(f, info.fall);

  auto* mesh = segment_->add<eng::SplineMesh>();
  segment_->add<eng::MeshFilter>();
  segment_->add<eng::MeshRenderer>();
  // The road is also the ground the runners' rays look for: a collider from the segment's own
  // mesh, on the ground layer.
  segment_->add<eng::MeshCollider>();
  segment_->set_layer(kGroundLayer);
  // Comes after the mesh, renderer and collider are added, because Profile looks them up on the
  // segment and fills them.
  Located profile = Get("profile");
  Profile(profile);
  // Set after Profile, so that copying a template's SplineMesh fields there cannot replace this
  // segment's own spline.
  mesh->spline = spline_;

  if (Located nodes = Get("nodes"))
    Nodes(nodes);
  else
    (own_ ? own_ : piece_)
        ->build->error((own_ ? own_ : piece_)->path,
                       "missing 'nodes' (a segment needs a piece or its nodes)");

  if (Located offsets = Get("offsetInfos")) {
    auto* script = segment_->add<TrackPartOffsetScript>();
    // Read as the component's field of that name, so the records are checked like any other.
    Json holder = Json::object();
    holder["offsetInfos"] = *offsets;
    offsets.source->build->add_fields(*script, holder, offsets.source->path);
  }

  if (Located f = Get("finish")) {
    // Given, even when its value is refused (that is its one error).
    info.hasFinish = true;
    // BuildTrack needs the file and path later, to point at a finish written on a segment that is
    // not the last.
    info.finishFile = f.source->file;
    info.finishPath = f.path;
    if (Read(f, finish_)) {
      if (finish_ < 0.0f)
        f.error("expected a distance of 0 or more, got " + FormatDistance(finish_));
      info.finish = finish_;
    }
    // First under "ObstaclesParent": the track puts the finish object there.
    finishMarker_ = library_.world().create_asset("Finish Marker", obstaclesParent_);
  }
  Zones();
  return segment_;
}

void SegmentBuild::Nodes(const Located& nodes) {
  if (!nodes->is_array() || nodes->size() < 2) {
    nodes.error(
        std::string("expected a list of at least two nodes, got ") +
        (nodes->is_array() ? std::to_string(nodes->size()) + " node(s)" : eng::json_kind(*nodes)));
    return;
  }
  // Tested before the loop, so an oversized list creates no node objects.
  if (nodes->size() > TrackFiles::kMaxNodes) {
    nodes.error(TooMany(nodes->size(), TrackFiles::kMaxNodes, "nodes in a segment"));
    return;
  }
  // Kept for ReadFieldsAndFinish, which can only judge the length once the spline is built and
  // then reports it at the node list.
  nodesAt_ = nodes;
  for (size_t i = 0; i < nodes->size(); ++i) {
    const Json& n = (*nodes)[i];
    const Located at{&n, nodes.source, nodes.path + eng::json_path_index(i)};
    eng::Object* node = library_.world().create_asset("Node " + std::to_string(i), nodesParent_);
    auto* sn = node->add<eng::SplineNode>();
    eng::vec3 p(0.0f);
    // A node is either a bare position or an object with a position and SplineNode fields. The
    // position is kept out of add_fields because it goes to the node object's transform. If it is
    // missing, the node is still made at the origin, so the remaining nodes get checked too.
    if (n.is_object()) {
      if (auto it = n.find("position"); it == n.end())
        at.error("missing 'position'");
      else
        Read(Located{&*it, nodes.source, at.path + "/position"}, p);
      at.source->build->add_fields(*sn, n, at.path, {"position"});
    } else {
      Read(at, p);
    }
    // Only the position can be mirrored here. Tangents and twist are merely queued at this point,
    // so ReadFieldsAndFinish flips them after they are read.
    if (mirror_) p.x = -p.x;
    node->set_local_position(p);
    nodes_.push_back(node);
  }
  // Marks the end point and direction for the chaining; placed once the spline is built.
  library_.world().create_asset("End", nodes_.back());
}

// A list of points becomes one mesh channel drawn with the "track" material. Otherwise the value
// is the name of a profile template, or the default one, whose mesh, renderer and collider
// settings are copied onto the segment.
void SegmentBuild::Profile(const Located& profile) {
  auto* mesh = segment_->get<eng::SplineMesh>();
  auto* renderer = segment_->get<eng::MeshRenderer>();
  if (profile && profile->is_array()) {
    if (profile->size() > TrackFiles::kMaxProfilePoints)
      return profile.error(
          TooMany(profile->size(), TrackFiles::kMaxProfilePoints, "profile points"));
    // A refused point is reported with its index and left out, so the points after it are still
    // checked.
    eng::SplineMeshChannel channel;
    for (size_t i = 0; i < profile->size(); ++i) {
      eng::vec2 p(0.0f);
      std::string why;
      if (ReadVec2((*profile)[i], p, why))
        channel.profile.push_back(p);
      else
        profile.source->build->error(profile.path + eng::json_path_index(i), why);
    }
    // A point refused above has said so already.
    if (profile->size() < 2) profile.error("expected a profile of at least two [x, y] points");
    mesh->channels.push_back(std::move(channel));
    renderer->material_names = {"track"};
    return;
  }
  std::string name = TrackFiles::kDefaultProfile;
  // A value that is neither a list nor a string fails here, and Read has then reported it.
  if (profile && !Read(profile, name)) return;
  std::string why;
  eng::Object* tpl = library_.find_for(TrackFiles::kProfilePrefix + name, true, why);
  // The default profile is not written in the file, so its errors go to the segment itself: the
  // track's entry if there is one, else the piece.
  auto report = [&](const std::string& message) {
    if (profile)
      profile.error(message);
    else
      (own_ ? own_ : piece_)->build->error((own_ ? own_ : piece_)->path, message);
  };
  if (!tpl) return report("profile: " + why);
  auto* from = tpl->get<eng::SplineMesh>();
  auto* looks = tpl->get<eng::MeshRenderer>();
  if (!from || !looks)
    return report("profile '" + name + "' needs a SplineMesh and a MeshRenderer on its root");
  // Field values are copied, not the template's objects, because the segment already has these
  // components and the spline, nodes and zones hang on it.
  eng::copy_fields(*from, *mesh);
  eng::copy_fields(*looks, *renderer);
  // The collider is optional in a profile; without one the segment keeps the collider's own
  // defaults.
  if (auto* ground = tpl->get<eng::MeshCollider>())
    if (auto* collider = segment_->get<eng::MeshCollider>()) eng::copy_fields(*ground, *collider);
}

// Joins the piece's zones with those of the track's entry, so an instance adds zones to its piece
// and does not replace them. A list that is no array or is too long is dropped whole with one
// error, while the other file's list still counts.
void SegmentBuild::Zones() {
  std::vector<ZoneInput> zones;
  for (const FilePart* s : {piece_, own_}) {
    if (!s) continue;
    auto it = s->entry->find("zones");
    if (it == s->entry->end()) continue;
    const Located list{&*it, s, s->path + "/zones"};
    if (!it->is_array()) {
      list.error(std::string("expected a list of zones, got ") + eng::json_kind(*it));
      continue;
    }
    if (it->size() > TrackFiles::kMaxZones) {
      list.error(TooMany(it->size(), TrackFiles::kMaxZones, "zones in a segment"));
      continue;
    }
    // Starts afresh for each list, so order is required within a file but not between the two. A
    // track may put a zone at 5 even if its piece's last one is at 30.
    std::optional<float> previous;
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& z = (*it)[i];
      const Located zone{&z, s, list.path + eng::json_path_index(i)};
      if (!z.is_object()) {
        zone.error(std::string("expected a zone {\"at\": distance, ...}, got ") +
                   eng::json_kind(z));
        continue;
      }
      ZoneInput in{0.0f, zone};
      if (auto at = z.find("at"); at == z.end()) {
        zone.error("missing 'at' (the zone's distance into the segment)");
      } else {
        const Located where{&*at, s, zone.path + "/at"};
        if (Read(where, in.at)) {
          if (in.at < 0.0f)
            where.error("expected a distance of 0 or more, got " + FormatDistance(in.at));
          if (previous && in.at < *previous)
            where.error("zone out of order: at " + FormatDistance(in.at) +
                        " comes after a zone at " + FormatDistance(*previous) +
                        " (zones are listed by distance)");
          // Moves on even after an error: for 10, 30, 20, 25 only the 20 is reported, because 25
          // is then compared with 20.
          previous = in.at;
        }
      }
      // Kept even when its distance was missing or refused, so that Zone can report problems in
      // the rest of the entry.
      zones.push_back(in);
    }
  }
  // Stable: at equal distances the piece's zones come first, then the track's, each as listed.
  std::stable_sort(zones.begin(), zones.end(),
                   [](const ZoneInput& a, const ZoneInput& b) { return a.at < b.at; });
  // Zones are built in sorted order, which is also their order under "ObstaclesParent". Piece
  // zones at 10 and 30 with track zones at 10 and 20 give piece 10, track 10, track 20, piece 30.
  for (const ZoneInput& z : zones) Zone(z);
}

void SegmentBuild::Zone(const ZoneInput& z) {
  const Json& j = *z.entry;
  const FilePart* s = z.entry.source;
  auto key = [&](const char* k) -> Located {
    if (auto it = j.find(k); it != j.end())
      return Located{&*it, s, z.entry.path + eng::json_path_key(k)};
    return {};
  };

  // The action is looked at here only to make a name, and a value that is not a string is passed
  // over. It is not among kZoneKeys, so add_fields below reads it as a CameraSetter field and
  // reports a wrong type. Without a name or action, a zone at 12.5 is called "Zone 12.5".
  std::string action;
  if (auto it = j.find("action"); it != j.end() && it->is_string()) action = it->get<std::string>();
  std::string name = (action.empty() ? std::string("Zone") : action) + " " + FormatDistance(z.at);
  if (Located n = key("name")) Read(n, name);
  eng::Object* zone = library_.world().create_asset(name, obstaclesParent_);
  if (Located t = key("tag")) {
    std::string tag;
    if (Read(t, tag)) zone->set_tag(tag);
  }

  auto* setter = zone->add<CameraSetter>();
  auto* positioner = zone->add<eng::SplinePositioner>();
  // The zone's place is stored as a distance on the segment's spline, so it can be worked out
  // again after the segment has been moved into the chain.
  positioner->spline = spline_;
  positioner->position = z.at;
  setter->splinePositioner = positioner;
  if (Located e = key("enabled")) {
    bool enabled = true;
    if (Read(e, enabled)) setter->set_enabled(enabled);
  }
  Camera(zone, key("camera"), z.entry);

  if (Located o = key("obstacle")) {
    // A string names a template, which is copied under the zone. Other values go to the entry
    // builder as an object written in place.
    if (o->is_string()) {
      std::string why;
      if (eng::Object* tpl = library_.find_for(o->get<std::string>(), true, why))
        eng::instantiate_asset(tpl, zone);
      else
        o.error(why);
    } else {
      s->build->entry(*o, o.path, zone);
    }
  }
  if (Located c = key("children")) {
    if (!c->is_array())
      c.error(std::string("expected a list of object entries, got ") + eng::json_kind(*c));
    else
      for (size_t i = 0; i < c->size(); ++i)
        s->build->entry((*c)[i], c.path + eng::json_path_index(i), zone);
  }
  // Queues what is left of the entry as CameraSetter fields. kZoneKeys holds the keys already
  // handled above, so a new zone key must be added there or it would be read as a field too.
  s->build->add_fields(*setter, j, z.entry.path, kZoneKeys);

  // ReadFieldsAndFinish puts the zone at this distance once the spline exists.
  placed_.emplace_back(zone, z.at);
  info_->zones.push_back({name, s->file, z.entry.path, z.at});
}

// Returns null after reporting the reason, so the caller just stops. The Camera check is needed
// because a "fov" in the zone is written straight to that component.
eng::Object* SegmentBuild::CameraPreset(const std::string& name, const Located& where) {
  std::string why;
  eng::Object* tpl = library_.find_for(TrackFiles::kCameraPrefix + name, true, why);
  if (!tpl) {
    where.error("camera preset: " + why);
    return nullptr;
  }
  if (!tpl->get<eng::Camera>()) {
    where.error("camera preset '" + name + "' has no Camera on its root");
    return nullptr;
  }
  return tpl;
}

// Gives the zone a copy of a camera preset as a child. A string picks the preset, an object may
// pick one and change its position, rotation or fov, and a zone without a camera takes the
// default.
void SegmentBuild::Camera(eng::Object* zone, const Located& camera, const Located& zoneEntry) {
  std::string preset = defaultCamera_;
  const Json* changes = nullptr;
  // An empty default means BuildTrack has already reported the track's preset as unusable. Such a
  // zone gets no camera, and the error is not repeated for it.
  if (!camera && preset.empty()) return;
  if (camera) {
    if (camera->is_string()) {
      preset = camera->get<std::string>();
    } else if (camera->is_object()) {
      changes = camera.value;
      for (auto it = changes->begin(); it != changes->end(); ++it)
        if (!IsOneOf(it.key(), kCameraKeys))
          zoneEntry.source->build->error(
              camera.path + eng::json_path_key(it.key()),
              "unknown key '" + it.key() +
                  "' in a camera (expected one of: " + ListOf(kCameraKeys) + ")");
      if (auto it = changes->find("preset"); it != changes->end())
        Read(Located{&*it, camera.source, camera.path + "/preset"}, preset);
      else if (preset.empty())
        return;
    } else {
      camera.error(std::string("expected a camera preset name or {\"preset\", \"position\", "
                               "\"rotation\", \"fov\"}, got ") +
                   eng::json_kind(*camera));
      return;
    }
  }
  // A zone without a camera of its own has no camera value to point at, so the error goes to the
  // zone entry.
  eng::Object* tpl = CameraPreset(
      preset, camera ? camera : Located{zoneEntry.value, zoneEntry.source, zoneEntry.path});
  if (!tpl) return;
  eng::Object* target = eng::instantiate_asset(tpl, zone);
  // Copies get the same object name whatever preset they come from.
  target->set_name("TargetCameraTr");
  if (!changes) return;
  auto sub = [&](const char* k) -> Located {
    if (auto it = changes->find(k); it != changes->end())
      return Located{&*it, camera.source, camera.path + "/" + k};
    return {};
  };
  eng::vec3 v(0.0f);
  // Position and rotation replace the preset's local ones, so they count from the zone and move
  // along with it. Parts that are not given keep the preset's values.
  if (Located p = sub("position"); p && Read(p, v)) target->set_local_position(v);
  if (Located r = sub("rotation"); r && Read(r, v)) target->set_local_rotation(eng::from_euler(v));
  float fov = 0.0f;
  if (Located f = sub("fov"); f && Read(f, fov)) target->get<eng::Camera>()->field_of_view = fov;
}

void SegmentBuild::Place(eng::Object* o, float distance) const {
  const eng::SplineSample s = spline_->evaluate_distance(distance);
  o->set_position_and_rotation(s.position, s.rotation());
}

// Reads the queued fields, then does the work that needs the curve. The order matters: tangents
// must be read before mirroring can flip them, both must be done before the spline is rebuilt, and
// the markers and zones are placed on the rebuilt spline.
void SegmentBuild::ReadFieldsAndFinish() {
  // References inside a segment start from the segment, so a piece reads the same everywhere.
  eng::FileRefs refs({segment_}, false, &library_);
  for (eng::EntryBuilder* b : {pieceBuild_.get(), ownBuild_.get()})
    if (b) b->read_fields(refs);
  // Completes the mirroring across x = 0 that Nodes began with the positions. A reflection also
  // reverses the sense of a rotation, so an up_twist of 15 becomes -15, while a tangent (2, 0, 5)
  // becomes (-2, 0, 5).
  if (mirror_) {
    for (eng::Object* n : nodes_) {
      auto* sn = n->get<eng::SplineNode>();
      sn->in_tangent.x = -sn->in_tangent.x;
      sn->out_tangent.x = -sn->out_tangent.x;
      sn->up_twist = -sn->up_twist;
    }
  }
  // The nodes were missing or refused and that has been reported, so there is no curve to place
  // things on.
  if (nodes_.size() < 2) return;
  spline_->rebuild();
  // Written as a negated <= so that a length that is not a number is refused as well, which a
  // plain > would let through.
  if (const float length = spline_->length(); !(length <= TrackFiles::kMaxTrackLength)) {
    nodesAt_.error("the nodes make a segment " + FormatDistance(length) +
                   " long; a whole track is at most " +
                   FormatDistance(TrackFiles::kMaxTrackLength));
    return;
  }
  // The end marker takes the spline's own end direction, so the next segment continues the curve
  // exactly as the runners will follow it.
  const eng::SplineSample end = spline_->evaluate(1.0);
  // The "End" object made by Nodes. It is found by index, so nothing may be put under the last
  // node ahead of it.
  eng::Object* marker = nodes_.back()->child(0);
  // World up is used in place of the sample's own rotation, so a twist at the last node does not
  // roll the marker and, with it, the next segment.
  marker->set_position_and_rotation(end.position, eng::look_rotation(end.forward, eng::world_up));
  // The zones' positioners put them on the chained spline when the track is built; placing them
  // here already shows where they are when the tree is looked at.
  if (finishMarker_) Place(finishMarker_, finish_);
  for (const auto& [zone, at] : placed_) Place(zone, at);
}

}  // namespace

TrackFiles::TrackFiles(std::string contentRoot) : root_(std::move(contentRoot)) {}

// The name must begin with kTrackPrefix: that many characters are cut off unchecked, and the rest
// becomes the file name in the "tracks" folder under the content root.
std::string TrackFiles::TrackPath(std::string_view templateName) const {
  std::string_view rest = templateName.substr(std::string_view(kTrackPrefix).size());
  return (fs::path(root_) / "tracks" / (std::string(rest) + ".json")).string();
}

std::vector<std::string> TrackFiles::TrackNames() const {
  std::vector<std::string> names;
  // With an error code, a folder that is missing or cannot be opened gives an empty list and not
  // an exception.
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(root_) / "tracks", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      names.push_back(kTrackPrefix + it->path().stem().string());
  // Directory order is unspecified, so the names are sorted to give the same list each time.
  std::sort(names.begin(), names.end());
  return names;
}

// Null until the track has been built without errors, since BuildTrack stores the record only
// then.
const TrackSource* TrackFiles::Source(std::string_view templateName) const {
  auto it = sources_.find(templateName);
  return it == sources_.end() ? nullptr : &it->second;
}

// Builds a piece as a standalone segment, which also checks it apart from the tracks that use it.
// A missing file gives null and adds no error; a file that cannot be used gives null with one.
eng::Object* TrackFiles::LoadPiece(eng::TemplateLibrary& library, std::string_view name,
                                   std::vector<eng::DataError>& errors) {
  const std::string path = library.path_of(name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  auto doc = std::make_shared<Json>();
  if (!eng::read_json_file(path, *doc, errors)) return nullptr;
  if (!doc->is_object()) {
    errors.push_back(
        {path, "",
         std::string("expected a segment {\"nodes\": [...], ...}, got ") + eng::json_kind(*doc)});
    return nullptr;
  }
  // Keeping pieces one level deep means a segment has at most two sources, the piece and the
  // track's entry, and Get and Zones rely on just those two.
  if (doc->contains("piece")) {
    errors.push_back({path, "/piece", "a piece cannot itself be an instance of a piece"});
    return nullptr;
  }
  // Keeps the parsed document under the full name with its prefix. BuildTrack builds each instance
  // from this JSON, and the raw pointers in FilePart need it to stay alive.
  pieces_[std::string(name)] = doc;
  SegmentBuild build(library, errors, FilePart{doc.get(), path, "", nullptr}, std::nullopt,
                     kDefaultCamera);
  TrackSegmentSource info;
  const std::string stem = fs::path(path).stem().string();
  eng::Object* segment = build.Build(nullptr, stem, info);
  build.ReadFieldsAndFinish();
  return segment;
}

eng::Object* TrackFiles::LoadTrack(eng::TemplateLibrary& library, std::string_view name,
                                   std::vector<eng::DataError>& errors) {
  const std::string path = TrackPath(name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  Json doc;
  if (!eng::read_json_file(path, doc, errors)) return nullptr;
  return BuildTrack(library, name, path, doc, errors);
}

// Builds from text in memory but under the path the name stands for, so errors and the stored
// source read as if they came from that file. The file itself need not exist.
eng::Object* TrackFiles::LoadTrackText(eng::TemplateLibrary& library, std::string_view name,
                                       std::string_view text, std::vector<eng::DataError>& errors) {
  const std::string path = TrackPath(name);
  Json doc;
  std::string why;
  if (!eng::parse_json_text(text, doc, why)) {
    errors.push_back({path, "", why});
    return nullptr;
  }
  return BuildTrack(library, name, path, doc, errors);
}

// Returns null only when the document is not an object. Otherwise a root comes back even if there
// were errors, so callers must look at the error list. The objects of all segments and the prompt
// are made first, then the track's fields are read, then the segments are finished, and the finish
// object comes last.
eng::Object* TrackFiles::BuildTrack(eng::TemplateLibrary& library, std::string_view name,
                                    const std::string& path, const Json& doc,
                                    std::vector<eng::DataError>& errors) {
  eng::EntryBuilder top(library, path, errors);
  top.set_number_limit(kMaxNumber);
  if (!doc.is_object()) {
    top.error(
        "", std::string("expected a track {\"segments\": [...], ...}, got ") + eng::json_kind(doc));
    return nullptr;
  }

  std::string rootName = fs::path(path).stem().string();
  if (auto it = doc.find("name"); it != doc.end()) {
    std::string why;
    if (!eng::json_to_value(*it, rootName, why)) top.error("/name", why);
  }
  // The zones' default preset is checked once here rather than at every zone that uses it; an
  // empty name tells the segments it is unusable.
  std::string camera = kDefaultCamera;
  {
    std::string why;
    auto it = doc.find("camera");
    if (it != doc.end() && !eng::json_to_value(*it, camera, why)) {
      top.error("/camera", why);
      camera.clear();
    } else if (!library.find_for(kCameraPrefix + camera, true, why)) {
      top.error(it != doc.end() ? "/camera" : "", "camera preset: " + why);
      camera.clear();
    }
  }

  eng::Object* root = library.world().create_asset(rootName);
  auto* track = root->add<TrackParentScript>();
  top.add_fields(*track, doc, "", {std::begin(kTrackKeys), std::end(kTrackKeys)});

  TrackSource source;
  source.templateName = std::string(name);
  source.file = path;
  // Held by pointer so that a growing list does not move the builds, which point into themselves.
  std::vector<std::unique_ptr<SegmentBuild>> builds;
  auto segments = doc.find("segments");
  if (segments == doc.end()) {
    top.error("", "missing 'segments' (the track's segments in running order)");
  } else if (!segments->is_array() || segments->empty()) {
    top.error("/segments",
              std::string("expected a list of at least one segment, got ") +
                  (segments->is_array() ? "an empty list" : eng::json_kind(*segments)));
  } else if (segments->size() > kMaxSegments) {
    top.error("/segments", TooMany(segments->size(), kMaxSegments, "segments"));
  } else {
    for (size_t i = 0; i < segments->size(); ++i) {
      const Json& entry = (*segments)[i];
      const std::string at = "/segments" + eng::json_path_index(i);
      TrackSegmentSource info;
      info.file = path;
      info.jsonPath = at;
      if (!entry.is_object()) {
        top.error(at, std::string("expected a segment {\"piece\" or \"nodes\", ...}, got ") +
                          eng::json_kind(entry));
        continue;
      }
      std::optional<FilePart> piece;
      std::string defaultName = "Segment " + std::to_string(i);
      if (auto p = entry.find("piece"); p != entry.end()) {
        std::string pieceName, why;
        if (!eng::json_to_value(*p, pieceName, why)) {
          top.error(at + "/piece", why);
          continue;
        }
        const std::string full = kPiecePrefix + pieceName;
        // Looking the piece up has the library load it, which normally goes through LoadPiece and
        // leaves its document in pieces_ for the search below.
        if (!library.find_for(full, true, why)) {
          top.error(at + "/piece", "segment piece: " + why);
          continue;
        }
        const std::string piecePath = library.path_of(full);
        auto cached = pieces_.find(full);
        if (cached == pieces_.end()) {
          // Built by an earlier loader of this library: read the file again.
          auto pieceDoc = std::make_shared<Json>();
          if (!eng::read_json_file(piecePath, *pieceDoc, errors)) continue;
          cached = pieces_.emplace(full, pieceDoc).first;
        }
        info.piece = pieceName;
        defaultName = pieceName;
        // The piece's path is empty because its entry is the root of its own file, whereas the
        // track's entry sits under "/segments".
        piece = FilePart{cached->second.get(), piecePath, "", nullptr};
      }
      // Each instance is built anew from JSON and not copied from the piece's template, so the
      // entry's own values are in effect before objects are made.
      builds.push_back(std::make_unique<SegmentBuild>(library, errors, piece,
                                                      FilePart{&entry, path, at, nullptr}, camera));
      builds.back()->Build(root, defaultName, info);
      // Added in the same pass as its build, so builds[i] and source.segments[i] belong together;
      // the length check below relies on it. Both lists skip refused entries, so i need not match
      // the index in the file.
      source.segments.push_back(std::move(info));
    }
    const size_t count = source.segments.size();
    // Written as i + 1 < count because count - 1 would wrap round when no segment was built.
    for (size_t i = 0; i + 1 < count; ++i) {
      const TrackSegmentSource& seg = source.segments[i];
      if (!seg.hasFinish) continue;
      const std::string where =
          "this is segment " + std::to_string(i) + " of " + std::to_string(count);
      // A finish in the track file is reported at the value itself. One that comes from a piece is
      // reported at the entry using that piece, because the piece is valid as a last segment.
      if (seg.finishFile == path)
        top.error(seg.finishPath, "only the last segment has a finish (" + where + ")");
      else
        top.error(seg.jsonPath, "only the last segment has a finish, and the piece '" + seg.piece +
                                    "' has one (" + where + ")");
    }
    // Asked only when no entry was skipped. If the third of three was refused, the second is not
    // really the last, and an error about its finish would mislead.
    if (count == segments->size() && count > 0 && !source.segments.back().hasFinish)
      top.error(
          source.segments.back().jsonPath,
          "the last segment needs a 'finish' (the distance into it where the finish line goes)");
  }

  if (auto it = doc.find("runOrWait"); it != doc.end()) RunOrWait(library, top, *it, root);

  // Made once the segments and the prompt exist, so that the track's own fields can refer to
  // objects inside them.
  eng::FileRefs refs({root}, false, &library);
  top.read_fields(refs);
  double length = 0.0;
  for (size_t i = 0; i < builds.size(); ++i) {
    builds[i]->ReadFieldsAndFinish();
    // Lets the error appear once, at the segment that crosses the limit. With a limit of 1000 and
    // lengths 600, 300, 200 and 100, the third is named (900 before, 1100 after), while the fourth
    // starts beyond the limit and stays quiet.
    const double before = length;
    length += builds[i]->Length();
    // A segment too long by itself has said so already.
    if (before <= kMaxTrackLength && length > kMaxTrackLength &&
        builds[i]->Length() <= kMaxTrackLength)
      top.error(source.segments[i].jsonPath,
                "the track is " + FormatDistance(static_cast<float>(length)) +
                    " long by the end of this segment; a track is at most " +
                    FormatDistance(kMaxTrackLength));
  }

  // Tests whether the key was written, not whether the reference resolved, so a bad finishGO is
  // not covered up by the default.
  if (!doc.contains("finishGO")) {
    std::string why;
    if (eng::Object* finish = library.find_for(kDefaultFinish, false, why))
      track->finishGO = finish;
    else
      top.error("", "no 'finishGO', and the default finish object: " + why);
  }
  // The finish object's positioner is what puts the line on the track, so each track has its
  // own copy with the positioner at its finish distance. Made last: a track with errors is
  // discarded, and its copy must not outlive it.
  if (errors.empty() && track->finishGO && !source.segments.empty()) {
    eng::Object* finish = eng::instantiate_asset(track->finishGO);
    auto* positioner = finish->get_in_children<eng::SplinePositioner>(true);
    if (!positioner) {
      top.error(doc.contains("finishGO") ? "/finishGO" : "",
                "the finish object '" + finish->name() +
                    "' has no SplinePositioner to put it on the line");
      // The copy was made without a parent, so discarding the track's root would not remove it.
      library.world().destroy_now(finish);
    } else {
      positioner->position = source.segments.back().finish;
      // From here on the track refers to its own copy and no longer to the shared object.
      track->finishGO = finish;
    }
  }
  // The test covers the whole list, so callers should pass an empty one for each track; earlier
  // entries would count against this one. After a failed build, an older record of the same track
  // stays in place.
  if (errors.empty()) sources_[std::string(name)] = std::move(source);
  return root;
}

// Registers the loaders for tracks and pieces. Both share one TrackFiles, since LoadTrack reads
// the documents LoadPiece stores, and the captured shared_ptr keeps it alive for as long as the
// library holds the loaders. Tracks also supply a path function, whereas LoadPiece asks the
// library for its path.
std::shared_ptr<TrackFiles> InstallTrackLoader(eng::TemplateLibrary& library) {
  auto files = std::make_shared<TrackFiles>(library.content_root());
  library.set_loader(
      TrackFiles::kTrackPrefix,
      [files](eng::TemplateLibrary& lib, std::string_view name,
              std::vector<eng::DataError>& errors) { return files->LoadTrack(lib, name, errors); },
      [files](std::string_view name) { return files->TrackPath(name); });
  library.set_loader(
      TrackFiles::kPiecePrefix,
      [files](eng::TemplateLibrary& lib, std::string_view name,
              std::vector<eng::DataError>& errors) { return files->LoadPiece(lib, name, errors); });
  return files;
}

// Gets a track by name and, if that fails, gathers the problems to show. A failed result has at
// least one problem, because a general one is added when nothing else is found.
TrackLoad LoadTrackTemplate(eng::TemplateLibrary& library, const TrackFiles& files,
                            std::string_view name) {
  TrackLoad out;
  // The library's error list covers earlier loads too, so its length is noted first. With 4 errors
  // before and 6 after, the last two belong to this load.
  const size_t before = library.errors().size();
  out.root = library.get(name);
  if (out.root) return out;
  const std::vector<eng::DataError>& all = library.errors();
  out.problems.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  const std::string file = files.TrackPath(name);
  // A track that failed before is not built again: its problems are the ones listed then.
  if (out.problems.empty())
    for (const eng::DataError& e : all)
      if (e.file == file) out.problems.push_back(e);
  if (out.problems.empty()) out.problems.push_back({file, "", "the track does not load"});
  return out;
}
