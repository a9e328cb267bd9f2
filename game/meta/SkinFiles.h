// Skin files into skin templates. A skin is written as content/skins/<name>.json and read into the
// template "skins/<name>" ("tpl:skins/<name>:SkinPreset" in the scene's skin list): a root carrying
// the SkinPreset, and under it one object per accessory place holding what the skin wears there.
//
//   {
//     "presetName": "Pirate Skin",             // the key name (required)
//     "skinName": "Skin.Pirate Skin",          // localization key of the shop's name (required)
//     "runnerName": "Skin.Pirate Skin.Runner", // localization key of a bot's name (optional)
//     "material": "skins/pirate",              // body material (optional: the default white)
//     "skin": "",                              // texture (optional)
//     "cuttedMaterial": "skins/pirate_cut",    // material of the cut faces (required)
//     "mainColor": {"r": 1, "g": 0, "b": 0},   // and maskColor, trailColor, splashColor,
//                                              // footprintsColor (optional: white)
//     "price": 300,                            // gems in the shop (optional: 0, never sold)
//     "bodyMesh": "",                          // a body mesh worn instead (optional)
//     "accessories": [                         // optional
//       {"place": "Head_Accessory", "object": {"name": "Hat", "components": [...]}}
//     ]
//   }
//
// Every key is checked, and so is every material named (it must load) and every place (one the
// runner has). An accessory's "object" is an object entry as in templates (engine/data/FORMAT.md);
// its references start at the skin's root ("#Head_Accessory/Hat"). Errors name the file, the JSON
// path and what was expected; a file with errors gives no skin.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/data_error.h"
#include "engine/data/templates.h"

class SkinFiles {
 public:
  static constexpr const char* kSkinPrefix = "skins/";
  // The runner's places an accessory can hang on (bones of the runner's skeleton).
  static const std::vector<std::string>& AccessoryPlaces();

  explicit SkinFiles(std::string contentRoot);

  // content_root/skins/<name>.json for the template "skins/<name>".
  std::string SkinPath(std::string_view templateName) const;
  // "skins/<name>" for every skin file, sorted.
  std::vector<std::string> SkinNames() const;

  eng::Object* LoadSkin(eng::TemplateLibrary& library, std::string_view name,
                        std::vector<eng::DataError>& errors);
  // The skin `name` built from `text` instead of its file (which messages still name): for tests
  // and tools. The root is an asset the caller destroys; with errors listed it is not usable.
  eng::Object* LoadSkinText(eng::TemplateLibrary& library, std::string_view name,
                            std::string_view text, std::vector<eng::DataError>& errors);

 private:
  std::string root_;
};

// Makes `library` build "skins/..." from skin files.
std::shared_ptr<SkinFiles> InstallSkinLoader(eng::TemplateLibrary& library);
