// The font files a run reads follow its language: every frame's UI is laid out as the screen draws
// it, from the loading screen through a race on autoplay to its results. A run in English never
// reads the CJK collection (about 20 MB); a run in Japanese reads it for its first text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/render/font.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/text.h"
#include "game/race/GameSetup.h"
#include "tests/game/game_world.h"
#include "tests/machine_needs.h"

namespace {

constexpr const char* kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr eng::FrameTarget kPhone{1080, 2340};

struct LanguageFonts : game_test::GameWorld {
  eng::Localization loc;
  std::unique_ptr<eng::ServicesScope> with_tables;
  eng::FontLibrary fonts;

  void SetUp() override {
    GameWorld::SetUp();
    std::string error;
    ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
    with_tables = std::make_unique<eng::ServicesScope>(eng::Services{&ads, nullptr, &loc, nullptr});
    if (!fonts.load_system_fonts(&error)) HOLDRUN_SKIP_OR_FAIL() << "no system fonts: " << error;
    ASSERT_TRUE(SetAutoplayProfile("Perfect"));
  }
  void TearDown() override {
    SetAutoplayProfile("");
    with_tables.reset();
    GameWorld::TearDown();
  }

  // Runs the game from its start for `seconds` in `language`, laying the UI out every frame;
  // the glyphs drawn, all frames together.
  size_t Run(eng::Language language, float seconds) {
    loc.set_language(language);
    LoadContent();
    w.input().set_screen_size(kPhone.width, kPhone.height);
    w.boot(0);
    size_t glyphs = 0;
    for (int i = 0; i < static_cast<int>(seconds / game_test::kFrame); ++i) {
      Frame();
      for (const eng::UiBatch& b : eng::build_ui_draw_list(w, kPhone, fonts).batches)
        if (b.kind == eng::UiBatch::Kind::Text) glyphs += b.quads.size();
    }
    return glyphs;
  }
  // An active text reads `s` now.
  bool shows(const std::string& s) const {
    for (const eng::Text* t : w.find_objects_of_type<eng::Text>())
      if (t->text == s) return true;
    return false;
  }
  bool read(const std::string& path) const {
    return std::find(fonts.files_read().begin(), fonts.files_read().end(), path) !=
           fonts.files_read().end();
  }
};

TEST_F(LanguageFonts, AnEnglishRunNeverReadsTheCjkCollection) {
  EXPECT_GT(Run(eng::Language::English, 70.0f), 1000u) << "the run showed texts";
  EXPECT_TRUE(shows(loc.get("Scene.LEVEL COMPLETE"))) << "the run reached the results";
  EXPECT_TRUE(read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  EXPECT_FALSE(read(kCjkCollection));
}

TEST_F(LanguageFonts, AJapaneseRunReadsItForItsTexts) {
  // The loading screen lasts two seconds; the race's texts come after it.
  EXPECT_GT(Run(eng::Language::Japanese, 4.0f), 0u);
  EXPECT_TRUE(read(kCjkCollection));
}

}  // namespace
