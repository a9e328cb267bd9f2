// Track files into track templates. A track is written as one short file,
// content/tracks/<name>.json (the format is content/tracks/FORMAT.md), and read into exactly the
// object tree the race expects: a TrackParentScript root whose children are the segments, each with
// its spline, mesh, nodes and zone markers. The game's start-up and level-check install the loaders
// on their template library; from then on "tracks/<name>" (and "tpl:tracks/<name>" in the game
// scene's track list) is that tree, and "track/segments/<piece>" is one shared segment piece as a
// segment object.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/data_error.h"
#include "engine/data/json_fields.h"
#include "engine/data/templates.h"

// Where each part of a loaded track was written, so that problems found in the built track (a bad
// join, a zone past its segment's end) can name the file and JSON path that caused them. Parts
// that came from a shared piece name the piece's file.
struct TrackZoneSource {
  std::string name;
  std::string file;
  std::string jsonPath;
  float at = 0.0f;
};

struct TrackSegmentSource {
  std::string name;
  std::string file;      // the track file
  std::string jsonPath;  // "/segments/<i>"
  std::string piece;     // empty for an inline segment
  bool fall = false;
  bool hasFinish = false;
  float finish = 0.0f;
  std::string finishFile, finishPath;
  // In the order the zones are under "ObstaclesParent" (after the finish marker).
  std::vector<TrackZoneSource> zones;
};

struct TrackSource {
  std::string templateName;  // "tracks/<name>"
  std::string file;
  std::vector<TrackSegmentSource> segments;
};

class TrackFiles {
 public:
  static constexpr const char* kTrackPrefix = "tracks/";
  static constexpr const char* kPiecePrefix = "track/segments/";
  static constexpr const char* kProfilePrefix = "track/profiles/";
  static constexpr const char* kCameraPrefix = "track/cameras/";
  static constexpr const char* kDefaultFinish = "track/finish";
  static constexpr const char* kDefaultProfile = "road";
  static constexpr const char* kDefaultCamera = "race";
  // The run-or-wait prompt a track's "runOrWait" puts on its level.
  static constexpr const char* kPromptTemplate = "ui/run_or_wait";

  // What a track may hold, so that a slip of the keyboard is an error naming its place rather
  // than a race that never starts: every number in a track or piece file is finite and at most
  // kMaxNumber in magnitude, lists stay within these counts, and the whole track, segment by
  // segment, within kMaxTrackLength (its distances are single floats).
  static constexpr double kMaxNumber = 1e6;
  static constexpr size_t kMaxSegments = 1000;
  static constexpr size_t kMaxNodes = 1000;  // of one segment
  static constexpr size_t kMaxZones = 1000;  // in one file's list of a segment's zones
  static constexpr size_t kMaxProfilePoints = 256;
  static constexpr float kMaxTrackLength = 100000.0f;

  explicit TrackFiles(std::string contentRoot);

  // content_root/tracks/<name>.json for the template "tracks/<name>".
  std::string TrackPath(std::string_view templateName) const;
  // "tracks/<name>" for every track file, sorted.
  std::vector<std::string> TrackNames() const;
  // Where the parts of a track built by this loader came from; null for one never built (or one
  // whose file had errors).
  const TrackSource* Source(std::string_view templateName) const;

  // The two loaders; InstallTrackLoader hands them to a library.
  eng::Object* LoadTrack(eng::TemplateLibrary& library, std::string_view name,
                         std::vector<eng::DataError>& errors);
  eng::Object* LoadPiece(eng::TemplateLibrary& library, std::string_view name,
                         std::vector<eng::DataError>& errors);
  // The track `name` built from `text` instead of its file (which messages still name), as
  // LoadTrack would: for tools and fuzzing. Its pieces, presets and obstacles come from the
  // library as usual. The root is an asset the caller destroys; with errors listed it is not
  // usable.
  eng::Object* LoadTrackText(eng::TemplateLibrary& library, std::string_view name,
                             std::string_view text, std::vector<eng::DataError>& errors);

 private:
  eng::Object* BuildTrack(eng::TemplateLibrary& library, std::string_view name,
                          const std::string& path, const eng::Json& doc,
                          std::vector<eng::DataError>& errors);

  std::string root_;
  std::map<std::string, std::shared_ptr<const eng::Json>, std::less<>> pieces_;
  std::map<std::string, TrackSource, std::less<>> sources_;
};

// Makes `library` build "tracks/..." from track files and "track/segments/..." from piece files.
// The returned object lives as long as the library keeps the loaders.
std::shared_ptr<TrackFiles> InstallTrackLoader(eng::TemplateLibrary& library);

// One track template built through the library's track loader, and what kept it from loading.
struct TrackLoad {
  // Null when the track does not load.
  eng::Object* root = nullptr;
  // Each problem names its file (the track's, or that of a shared piece or template it uses), the
  // JSON path and what is wrong, in the order found; empty when the track loaded.
  std::vector<eng::DataError> problems;
};

// Loads the track template `name` ("tracks/<name>"). It is built once: asking again gives the same
// root, or the same problems. level-check and the balancing tool load their tracks through here,
// so a track that does not load fails both in the same words.
TrackLoad LoadTrackTemplate(eng::TemplateLibrary& library, const TrackFiles& files,
                            std::string_view name);
