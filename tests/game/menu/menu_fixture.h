// A level menu built by hand in a small world: a phone-sized canvas, an event system, the strip
// (a scroll view with its content) and a first item with every child the menu looks for, so the
// menu's rules can be tried with any number of pictures and any boss table. The store comes from
// GameWorld; set its keys before Build, which creates the menu.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/meta/LevelButtonScript.h"
#include "game/meta/MainMenuManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/StoredKeys.h"
#include "tests/game/game_world.h"

namespace menu_test {

namespace keys = StoredKeys;

inline constexpr float kInter = 340.0f;
// The strip's centre line on screen (pixels; the canvas is the screen here).
inline constexpr float kStripY = 1600.0f;

struct MenuWorld : game_test::GameWorld {
  eng::Object* canvas = nullptr;
  eng::Object* strip = nullptr;
  eng::RectTransform* content = nullptr;
  eng::Object* first = nullptr;
  eng::Object* menuObject = nullptr;
  MainMenuManager* menu = nullptr;
  BossLevelsHelper* bosses = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    w.input().set_screen_size(1080, 2340);
    canvas = w.create_object("Canvas");
    canvas->add<eng::RectTransform>();
    canvas->add<eng::Canvas>();
    w.create_object("EventSystem")->add<eng::EventSystem>();
    // Scene 1 stands for the game scene a chosen level reloads.
    w.register_scene(1, "game", [](eng::World&) {});
  }

  eng::RectTransform* Rect(const std::string& name, eng::Object* parent, eng::vec2 pos,
                           eng::vec2 size) {
    eng::Object* o = w.create_object(name, parent);
    auto* rt = o->add<eng::RectTransform>();
    rt->anchored_position = pos;
    rt->size_delta = size;
    return rt;
  }

  // Levels to give the boss table: {level, picture}.
  struct Boss {
    int level;
    std::string sprite;
    eng::vec2 pos{0.0f};
    eng::vec2 scale{1.0f};
  };

  // The menu with `pictures` pictures ("pic0", "pic1", ...), each at scale `scale`.
  void Build(int pictures = 11, const std::vector<Boss>& bossTable = {}, float scale = 1.0f) {
    if (!bossTable.empty()) {
      bosses = w.create_object("Bosses")->add<BossLevelsHelper>();
      for (const Boss& b : bossTable) {
        LevelsToChange e;
        e.levelIndex = b.level;
        e.sprite = b.sprite;
        e.spritePos = b.pos;
        e.spriteScale = b.scale;
        bosses->levelsToChange.push_back(e);
      }
    }
    // The strip across the screen's upper part; the content's left edge on the screen's.
    eng::RectTransform* view = Rect("Strip", canvas, {0.0f, kStripY - 1170.0f}, {1080.0f, 500.0f});
    strip = view->object();
    auto* scroll = strip->add<eng::ScrollView>();
    content = Rect("Content", strip, {0.0f, 0.0f}, {1080.0f, 500.0f});
    content->anchor_min = content->anchor_max = {0.0f, 0.5f};
    content->pivot = {0.0f, 0.5f};
    scroll->content = content;
    scroll->vertical = false;

    eng::RectTransform* item = Rect("Level_1", content->object(), {540.0f, 0.0f}, {300.0f, 430.0f});
    item->anchor_min = item->anchor_max = {0.0f, 0.5f};
    first = item->object();
    first->add<LevelButtonScript>();
    Rect("Back", first, {}, {300, 430})->object()->add<eng::Image>();
    auto* levelBack = Rect("LevelBack", first, {}, {260, 260})->object()->add<eng::Image>();
    levelBack->set_enabled(false);
    levelBack->raycast_target = false;
    eng::Object* mask = Rect("Main Image Mask", first, {}, {260, 260})->object();
    Rect("Frame", mask, {}, {260, 260})->object()->add<eng::Image>()->raycast_target = false;
    Rect("Main Image", mask, {}, {260, 260})->object()->add<eng::Image>()->raycast_target = false;
    auto* lock = Rect("Lock", first, {}, {160, 160})->object()->add<eng::Text>();
    lock->set_enabled(false);
    eng::Object* staff = Rect("BossLevelStaff", first, {}, {300, 430})->object();
    eng::Object* ahead = Rect("Boss", staff, {}, {200, 60})->object();
    Rect("Ribbon", ahead, {}, {200, 60})->object()->add<eng::Image>();
    ahead->set_active(false);
    Rect("Defeated", staff, {}, {90, 90})->object()->set_active(false);
    eng::Object* stars = Rect("Stars", first, {}, {180, 50})->object();
    for (int i = 1; i <= 3; ++i) {
      eng::Object* star = Rect("Star " + std::to_string(i), stars, {}, {50, 50})->object();
      star->add<eng::Text>();
      star->set_active(false);
    }
    Rect("Number", first, {}, {300, 100})->object()->add<eng::Text>();
    Rect("Button Level 1", first, {}, {300, 430})->object()->add<eng::Button>();

    // Made inactive so its fields are in place before it is created.
    menuObject = w.create_object("Menu");
    menuObject->set_active(false);
    menu = menuObject->add<MainMenuManager>();
    menu->firstLevelRect = item;
    menu->levelContentRect = content;
    menu->levelScrollView = scroll;
    menu->interLevelButtonX = kInter;
    for (int i = 0; i < pictures; ++i) {
      menu->levelSprites.push_back("pic" + std::to_string(i));
      menu->levelImagePoss.emplace_back(0.0f);
      menu->levelImageScales.push_back(scale);
    }
    menuObject->set_active(true);
    // The strip is made at the menu's start.
    Frame();
  }

  eng::Object* Item(int k) const { return menu->LevelButton(k); }
  LevelButtonScript* Script(int k) const {
    eng::Object* o = Item(k);
    return o ? o->get<LevelButtonScript>() : nullptr;
  }
  eng::Button* ItemButton(int k) const {
    LevelButtonScript* s = Script(k);
    return s ? s->Button() : nullptr;
  }
  eng::Image* Picture(int k) const {
    eng::Object* mask = Item(k) ? Item(k)->find_child("Main Image Mask") : nullptr;
    return mask && mask->child(1) ? mask->child(1)->get<eng::Image>() : nullptr;
  }
  eng::Color BackColor(int k) const {
    return Item(k)->find_child("Back")->get<eng::Image>()->color;
  }
  int StarsOn(int k) const {
    int n = 0;
    eng::Object* stars = Item(k)->find_child("Stars");
    for (size_t i = 0; i < stars->child_count(); ++i) n += stars->child(i)->active_self() ? 1 : 0;
    return n;
  }
  std::string ButtonPath(int k) const {
    return "Canvas/Strip/Content/Level_" + std::to_string(k) + "/Button Level " + std::to_string(k);
  }
  // The screen point of an item's centre.
  eng::vec2 At(int k) const { return Item(k)->get<eng::RectTransform>()->screen_rect().center(); }

  void Down(eng::vec2 p) {
    w.input().queue_pointer_down(p);
    Frame();
  }
  void Move(eng::vec2 p) {
    w.input().queue_pointer_move(p);
    Frame();
  }
  void Up(eng::vec2 p) {
    w.input().queue_pointer_up(p);
    Frame();
  }
  // A drag along the strip from x0 to x1 in `steps` frames, then the release and time to settle.
  void Drag(float x0, float x1, int steps) {
    Down({x0, kStripY});
    for (int i = 1; i <= steps; ++i)
      Move({x0 + (x1 - x0) * static_cast<float>(i) / steps, kStripY});
    Up({x1, kStripY});
    for (int i = 0; i < 240 && menu->scrollingStarted; ++i) Frame();
  }
};

}  // namespace menu_test
