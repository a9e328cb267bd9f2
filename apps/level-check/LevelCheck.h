// The content checker's work, apart from its command line so tests can call it: loads every
// template, scene and track file of a content folder, builds each track the way a race does (in a
// scratch world, through the track's own four build frames) and lists every problem found.
#pragma once

#include <string>
#include <vector>

#include "engine/data/data_error.h"
#include "engine/data/json_fields.h"

struct LevelCheckResult {
  // In the order found, each once.
  std::vector<eng::DataError> problems;
  // {"tracks": [{name, file, lengths, overallTrackLength, finishDistance, segments, zones,
  //              obstacles, views}, ...]}; views: per obstacle its kind, whether the runner
  //              stayed in the camera's view, a "hidden behind" warning and every point checked.
  eng::Json report;
  int templates = 0;
  int scenes = 0;
  int tracks = 0;
};

LevelCheckResult RunLevelCheck(const std::string& contentDir);
