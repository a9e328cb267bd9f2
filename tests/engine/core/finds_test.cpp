// Scene-wide finds by type, type lookups on objects, and which components the frame's passes
// visit: only the scene's, in creation order, whatever enters or leaves meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/world.h"
#include "tests/engine/core/probe.h"

namespace eng::test {
namespace {

using Lines = std::vector<std::string>;

class Shape : public Component {
 public:
  static const char* static_type_name() { return "Shape"; }
};
class Round : public Shape {
  ENG_COMPONENT(Round)
};
class Square : public Shape {
  ENG_COMPONENT(Square)
};
class Other : public Component {
  ENG_COMPONENT(Other)
};

template <class T>
std::vector<Object*> owners(const std::vector<T*>& found) {
  std::vector<Object*> out;
  for (T* t : found) out.push_back(t->object());
  return out;
}

TEST(Finds, ByTypeFollowCreationOrderAndTakeSubclasses) {
  World w;
  Object* a = w.create_object("a");
  a->add<Round>();
  EXPECT_EQ(owners(w.find_objects_of_type<Shape>()), std::vector<Object*>{a})
      << "the first find makes the list";

  // A template older than everything that follows, placed in the scene later.
  Object* tpl = w.create_asset("tpl");
  tpl->add<Square>();
  Object* b = w.create_object("b");
  b->add<Other>();
  b->add<Square>();
  EXPECT_EQ(owners(w.find_objects_of_type<Shape>()), (std::vector<Object*>{a, b}))
      << "kept up to date";
  EXPECT_EQ(owners(w.find_objects_of_type<Square>()), std::vector<Object*>{b});
  w.place_in_scene(tpl);
  EXPECT_EQ(owners(w.find_objects_of_type<Shape>()), (std::vector<Object*>{a, tpl, b}))
      << "by creation, not arrival";
  EXPECT_EQ(owners(w.find_objects_of_type<Square>()), (std::vector<Object*>{tpl, b}));
  EXPECT_EQ(w.find_first<Square>()->object(), tpl);
  EXPECT_EQ(w.find_objects_of_type<Component>().size(), 4u);
  EXPECT_EQ(w.find_first<Other>()->object(), b);
}

TEST(Finds, AssetsDestroyedAndInactiveObjectsAreLeftOut) {
  World w;
  Object* tpl = w.create_asset("tpl");
  w.create_object("child", tpl)->add<Round>();
  Object* off = w.create_object("off");
  off->add<Round>();
  off->set_active(false);
  Object* gone = w.create_object("gone");
  gone->add<Round>();
  Object* kept = w.create_object("kept");
  Round* kept_round = kept->add<Round>();
  kept->add<Round>();
  EXPECT_EQ(owners(w.find_objects_of_type<Round>()), (std::vector<Object*>{gone, kept, kept}));
  EXPECT_EQ(owners(w.find_objects_of_type<Round>(true)),
            (std::vector<Object*>{off, gone, kept, kept}));

  w.destroy(gone);
  w.destroy(kept_round);
  EXPECT_EQ(w.find_objects_of_type<Round>().size(), 3u) << "destroys wait for the end of the frame";
  w.frame(kFrame);
  EXPECT_EQ(owners(w.find_objects_of_type<Round>(true)), (std::vector<Object*>{off, kept}));
  EXPECT_EQ(w.find_first<Round>()->object(), kept);

  // Into an asset and back: out of the finds meanwhile, then found once.
  kept->set_parent(tpl);
  EXPECT_EQ(w.find_first<Round>(), nullptr);
  w.frame(kFrame);
  EXPECT_EQ(w.find_objects_of_type<Round>(true).size(), 1u);
  Object* home = w.create_object("home");
  kept->set_parent(home);
  EXPECT_EQ(owners(w.find_objects_of_type<Round>()), std::vector<Object*>{kept});
  off->set_parent(tpl);
  off->set_parent(home);
  EXPECT_EQ(owners(w.find_objects_of_type<Round>(true)), (std::vector<Object*>{off, kept}))
      << "no double entries";
  EXPECT_EQ(w.component_count(), 3u) << "the template's round, off's and kept's";
}

TEST(Finds, TypeLookupsOnObjectsAnswerAsADynamicCastWould) {
  World w;
  Object* o = w.create_object("o");
  Other* other = o->add<Other>();
  Square* square = o->add<Square>();
  Round* round = w.create_object("p")->add<Round>();
  // Asked twice: the second answer comes from what the first found out.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(o->get<Shape>(), square);
    EXPECT_EQ(o->get<Round>(), nullptr);
    EXPECT_EQ(o->get<Component>(), other);
    EXPECT_EQ(o->get_all<Shape>(), std::vector<Shape*>{square});
    EXPECT_EQ(component_cast<Shape>(round), round);
    EXPECT_EQ(component_cast<Square>(round), nullptr);
    const Component* c = other;
    EXPECT_EQ(component_cast<Other>(c), other);
    EXPECT_EQ(component_cast<Shape>(c), nullptr);
  }
}

// Writes its update, and on its turn runs `act` once.
class Actor : public Probe {
  ENG_COMPONENT(Actor)
 public:
  using Probe::Probe;
  std::function<void()> act;

 protected:
  void on_update() override {
    Probe::on_update();
    if (act) std::exchange(act, nullptr)();
  }
};

// Has a late step and nothing else, so only the late pass visits it.
class LateOnly : public Component {
  ENG_COMPONENT(LateOnly)
 public:
  Journal* journal = nullptr;

 protected:
  void on_late_step() override { journal->add("late-only.late"); }
};

// Takes Other's name and factory, but has a late step Other lacks.
class OtherWithLate : public Other {
 public:
  Journal* journal = nullptr;

 protected:
  void on_late_step() override { journal->add("other-with-late.late"); }
};

TEST(Finds, PassesVisitSceneComponentsOnlyAndEachOnceWhateverEntersMeanwhile) {
  EXPECT_EQ(LateOnly().frame_hooks(), unsigned{Component::kLateHook});
  EXPECT_EQ(OtherWithLate().frame_hooks(), Probe().frame_hooks()) << "all hooks, to be safe";
  EXPECT_EQ(Probe().frame_hooks(),
            unsigned{Component::kUpdateHook | Component::kPhysicsHook | Component::kLateHook});
  World w;
  Journal j;
  w.time().set_fixed_delta_time(0.0f);
  Object* home = w.create_object("home");
  Object* early = w.create_object("early");
  early->add<Probe>(&j, "early");
  Object* tpl = w.create_asset("tpl");
  tpl->add<Probe>(&j, "tpl");
  Actor* mover = w.create_object("mover")->add<Actor>(&j, "mover");
  w.create_object("late-only")->add<LateOnly>()->journal = &j;
  Object* late = w.create_object("late");
  late->add<Probe>(&j, "late");
  Object* last = w.create_object("last");
  last->add<Probe>(&j, "last");
  last->add<OtherWithLate>()->journal = &j;
  w.frame(kFrame);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "tpl.update"), 0)
      << "a template is never updated";

  // Both started already; parked in the template, they leave the scene.
  early->set_parent(tpl);
  late->set_parent(tpl);
  w.frame(kFrame);
  // The mover brings them back in the middle of the update pass: the one made before it has had
  // its turn, the one after it comes when the pass gets there; nobody runs twice.
  mover->act = [&] {
    early->set_parent(home);
    late->set_parent(home);
  };
  j.clear();
  w.frame(kFrame);
  EXPECT_EQ(j.lines, (Lines{"mover.update", "early.enable", "late.enable", "late.update",
                            "last.update", "early.late", "mover.late", "late-only.late",
                            "late.late", "last.late", "other-with-late.late"}));
}

}  // namespace
}  // namespace eng::test
