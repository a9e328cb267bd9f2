/*
 * Copies object trees and checks what the copy shares with its source and what it gets for itself.
 * Links to something inside the copied tree must lead to the copy's own counterpart, while links
 * leading out of it keep their target; values and object state carry over. The tests build a
 * source in a local World, as an asset or as a scene object, copy it, then compare pointers,
 * values or poses. The hook tests read a journal that Hooked components reach through a static
 * pointer, clearing it between phases so that each comparison covers one phase.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/instantiate.h"
#include "engine/data/json_fields.h"
#include "test_types.h"

namespace eng::test {
namespace {

using Lines = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60.0f;

// Points the static Hooked::journal at a Journal that lives as long as one test. GoogleTest builds
// a new fixture for each test, so the lines start empty. The pointer must be reset in TearDown,
// since the Journal dies with the fixture and a later Hooked would write through a dangling
// pointer. A World declared in a test body is destroyed before TearDown, while the journal still
// exists.
struct HookJournal : ::testing::Test {
  Journal journal;
  void SetUp() override { Hooked::journal = &journal; }
  void TearDown() override { Hooked::journal = nullptr; }
};

TEST(Instantiate, ReferencesIntoTheCopyAreRemappedAndOthersKept) {
  World w;
  Object* outside = w.create_object("Outside");
  Mover* outside_mover = outside->add<Mover>();
  Object* tpl = w.create_asset("Saw");
  Object* blade = w.create_asset("Blade", tpl);
  Object* tooth = w.create_asset("Tooth", blade);
  Mover* root_mover = tpl->add<Mover>();
  root_mover->maxSpeed = 7.0f;
  Mover* blade_mover = blade->add<Mover>();
  Linker* l = tpl->add<Linker>();
  l->child = blade;
  l->sibling = root_mover;
  l->outside = outside;
  l->any = blade_mover;
  // One list mixes a descendant, an outsider, a null and the copied root itself. The copy must
  // hold {ctooth, outside, nullptr, copy}: same order, with the null keeping its slot.
  l->objects = {tooth, outside, nullptr, tpl};
  l->movers = {blade_mover, outside_mover, root_mover};

  Object* copy = instantiate(tpl);
  ASSERT_NE(copy, nullptr);
  Object* cblade = copy->find_child("Blade");
  ASSERT_NE(cblade, nullptr);
  Object* ctooth = cblade->find_child("Tooth");
  ASSERT_NE(ctooth, nullptr);
  Linker* cl = copy->get<Linker>();
  ASSERT_NE(cl, nullptr);
  // Compared by pointer, because the blade has the same name in both trees and a name check could
  // not tell them apart.
  EXPECT_EQ(cl->child.get(), cblade);
  EXPECT_EQ(cl->sibling.get(), copy->get<Mover>());
  EXPECT_EQ(cl->outside.get(), outside);
  EXPECT_EQ(cl->any.get(), cblade->get<Mover>());
  EXPECT_EQ(cl->objects, (std::vector<Ref<Object>>{ctooth, outside, nullptr, copy}));
  EXPECT_EQ(cl->movers,
            (std::vector<Ref<Mover>>{cblade->get<Mover>(), outside_mover, copy->get<Mover>()}));
  EXPECT_EQ(copy->get<Mover>()->maxSpeed, 7.0f);

  EXPECT_EQ(l->child.get(), blade) << "the template itself is untouched";
  EXPECT_TRUE(tpl->is_asset());
  EXPECT_EQ(copy->residence(), Residence::Scene);
  EXPECT_TRUE(ctooth->active_in_hierarchy());
}

// What counts as inside is the subtree being copied, not the whole tree it sits in. Copying Arm
// takes Hand along, so that link is remapped; Root is an ancestor left behind, so the copy still
// points at the original.
TEST(Instantiate, CopyingPartOfATreeKeepsReferencesToTheRestOfIt) {
  World w;
  Object* root = w.create_object("Root");
  Object* arm = w.create_object("Arm", root);
  Object* hand = w.create_object("Hand", arm);
  Linker* l = arm->add<Linker>();
  l->child = hand;
  l->outside = root;
  Object* copy = instantiate(arm);
  EXPECT_EQ(copy->get<Linker>()->child.get(), copy->find_child("Hand"));
  EXPECT_EQ(copy->get<Linker>()->outside.get(), root);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->residence(), Residence::Scene);
}

// The suffix is appended without looking for an earlier one, so copying "Runner(Clone)" gives
// "Runner(Clone)(Clone)". Children keep their plain names, which lets find_child locate them in a
// copy.
TEST(Instantiate, CloneSuffixOnTheRootOnlyAndOncePerCopy) {
  World w;
  Object* tpl = w.create_asset("Runner");
  w.create_asset("Hips", tpl);
  Object* a = instantiate(tpl);
  Object* b = instantiate(a);
  EXPECT_EQ(a->name(), "Runner(Clone)");
  EXPECT_EQ(a->child(0)->name(), "Hips");
  EXPECT_EQ(b->name(), "Runner(Clone)(Clone)");
  EXPECT_EQ(b->child(0)->name(), "Hips");
  EXPECT_EQ(tpl->name(), "Runner");
}

TEST(Instantiate, CopiesObjectStateAndEveryListedField) {
  World w;
  Object* tpl = w.create_asset("T");
  tpl->set_tag("Obstacle");
  tpl->set_layer(9);
  tpl->set_local_position({1, 2, 3});
  tpl->set_local_rotation(from_euler(0, 90, 0));
  tpl->set_local_scale({2, 2, 2});
  Object* marker = w.create_asset("Marker", tpl);
  marker->set_active(false);
  Kinds* k = tpl->add<Kinds>();
  k->set_enabled(false);
  k->flag = true;
  k->count = -4;
  k->speed = 2.5f;
  k->precise = 1e-12;
  k->label = "saw";
  k->size = {1, 2};
  k->offset = {1, 2, 3};
  k->plane = {0, 1, 0, 4};
  k->turn = from_euler(10, 20, 30);
  k->tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
  k->ramp = Curve::ease_in_out(0, 0, 1, 5);
  k->fade = Gradient::two_colors(Color::red(), Color::clear());
  k->mode = Mode::Fly;
  k->plain = Plain::C;
  k->weights = {0.5f, 0.25f};
  k->switches = {true, false, true};
  k->names = {"a", "b"};
  k->settings.gravity = -20.0f;
  k->settings.mode = Mode::Run;
  k->settings.counts = {1, 2, 3};
  k->path = {{{1, 0, 0}, 0.5f, marker}, {{2, 0, 0}, 1.0f, nullptr}};
  // The empty middle row must survive as a row, or {3} would move up to index 1.
  k->grid = {{1, 2}, {}, {3}};

  Object* copy = instantiate(tpl);
  Kinds* c = copy->get<Kinds>();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(copy->tag(), "Obstacle");
  EXPECT_EQ(copy->layer(), 9);
  EXPECT_EQ(copy->local_position(), vec3(1, 2, 3));
  EXPECT_EQ(copy->local_rotation(), tpl->local_rotation());
  EXPECT_EQ(copy->local_scale(), vec3(2, 2, 2));
  EXPECT_FALSE(copy->find_child("Marker")->active_self());
  // Every value kind at once; references are compared below.
  EXPECT_EQ(write_fields(*c).dump(), write_fields(*k).dump());
  EXPECT_EQ(c->path[0].marker.get(), copy->find_child("Marker"))
      << "references inside records are remapped";
  EXPECT_EQ(c->switches, (std::vector<bool>{true, false, true}));
}

// Hooks go object by object: root gets create and enable before kid gets either, so a root hook
// cannot count on kid having been created.
TEST_F(HookJournal, ActiveCopyRunsCreationAndEnableInsideTheCallAndStartsNextFrame) {
  World w;
  Object* tpl = w.create_asset("T");
  tpl->add<Hooked>()->label = "root";
  w.create_asset("Kid", tpl)->add<Hooked>()->label = "kid";
  EXPECT_TRUE(journal.lines.empty()) << "a template runs no hooks";

  instantiate(tpl);
  EXPECT_EQ(journal.lines, (Lines{"root.create isClone=0 awakeIsDone=0", "root.enable",
                                  "kid.create isClone=0 awakeIsDone=0", "kid.enable"}));
  journal.lines.clear();
  w.frame(kFrame);
  EXPECT_EQ(journal.lines, (Lines{"root.start", "kid.start"}));
}

TEST_F(HookJournal, InactiveCopyStaysQuietUntilActivated) {
  World w;
  Object* tpl = w.create_asset("T");
  tpl->add<Hooked>()->label = "root";
  tpl->set_active(false);
  Object* copy = instantiate(tpl);
  EXPECT_FALSE(copy->active_self());
  EXPECT_FALSE(copy->active_in_hierarchy());
  // A whole frame passes to show that time alone does not wake the copy; set_active then runs
  // create and enable before it returns.
  w.frame(kFrame);
  EXPECT_TRUE(journal.lines.empty());
  copy->set_active(true);
  EXPECT_EQ(journal.lines, (Lines{"root.create isClone=0 awakeIsDone=0", "root.enable"}));
}

TEST_F(HookJournal, CopyUnderAnInactiveParentWaitsForTheParent) {
  World w;
  Object* holder = w.create_object("Holder");
  holder->set_active(false);
  Object* tpl = w.create_asset("T");
  tpl->add<Hooked>()->label = "root";
  Object* copy = instantiate(tpl, holder);
  // The copy's own flag is on, yet no hook has run: what counts is being active in the hierarchy,
  // which the holder prevents.
  EXPECT_TRUE(copy->active_self());
  EXPECT_TRUE(journal.lines.empty());
  holder->set_active(true);
  EXPECT_EQ(journal.lines, (Lines{"root.create isClone=0 awakeIsDone=0", "root.enable"}));
}

// The create line proves both halves. isClone=1 means listed fields are filled in before the
// creation hook runs, and awakeIsDone=0 means the source's true value did not come along.
TEST_F(HookJournal, AuthoredFlagIsCopiedAndBookkeepingIsNot) {
  World w;
  Object* runner = w.create_object("Runner");
  Hooked* h = runner->add<Hooked>();
  h->label = "source";
  EXPECT_TRUE(h->awakeIsDone) << "set by the source's own creation hook";
  journal.lines.clear();
  h->isClone = true;  // set just before copying, as the cutting code does
  h->label = "copy";
  Object* copy = instantiate(runner);
  EXPECT_EQ(journal.lines, (Lines{"copy.create isClone=1 awakeIsDone=0", "copy.enable"}));
  EXPECT_EQ(copy->name(), "Runner(Clone)");
}

TEST(Instantiate, PoseVariants) {
  World w;
  Object* parent = w.create_object("Parent");
  parent->set_local_position({10, 0, 0});
  parent->set_local_rotation(from_euler(0, 90, 0));
  Object* tpl = w.create_asset("T");
  tpl->set_local_position({1, 2, 3});

  Object* plain = instantiate(tpl);
  EXPECT_EQ(plain->position(), vec3(1, 2, 3));

  Object* under = instantiate(tpl, parent);
  EXPECT_EQ(under->parent(), parent);
  EXPECT_EQ(under->local_position(), vec3(1, 2, 3))
      << "the template's pose is taken relative to the parent";

  const quat rot = from_euler(0, 45, 0);
  Object* placed = instantiate(tpl, vec3(5, 6, 7), rot);
  EXPECT_EQ(placed->position(), vec3(5, 6, 7));
  EXPECT_EQ(placed->rotation(), rot);

  // A position and rotation passed in are world space even with a parent. Here they have to be
  // expressed relative to a moved and turned parent, hence the tolerances, where the parentless
  // copy is compared exactly.
  Object* placed_under = instantiate(tpl, vec3(5, 6, 7), rot, parent);
  EXPECT_EQ(placed_under->parent(), parent);
  const vec3 p = placed_under->position();
  EXPECT_NEAR(p.x, 5, 1e-4);
  EXPECT_NEAR(p.y, 6, 1e-4);
  EXPECT_NEAR(p.z, 7, 1e-4);
  // A quaternion and its negation describe the same rotation, so a dot product of 1 or -1 is a
  // match.
  EXPECT_NEAR(std::abs(glm::dot(placed_under->rotation(), rot)), 1.0f, 1e-5);

  Object* child = w.create_object("Child", parent);
  child->set_local_position({0, 0, 1});
  // Reusing the local pose unchanged would put the copy at (0, 0, 1), far from the child, whose
  // parent stands at x = 10.
  Object* loose = instantiate(child);
  EXPECT_EQ(loose->parent(), nullptr);
  const vec3 lp = loose->position();
  const vec3 cp = child->position();
  EXPECT_NEAR(lp.x, cp.x, 1e-5);
  EXPECT_NEAR(lp.z, cp.z, 1e-5) << "a copy without a parent keeps the source's world pose";
}

TEST(Instantiate, AssetCopyStaysOutOfTheScene) {
  World w;
  Object* tpl = w.create_asset("T");
  tpl->add<Mover>();
  Object* holder = w.create_asset("Holder");
  Object* copy = instantiate_asset(tpl, holder);
  EXPECT_EQ(copy->name(), "T");
  EXPECT_TRUE(copy->is_asset());
  EXPECT_EQ(w.find_first<Mover>(true), nullptr);
  LogCapture log;
  // An asset cannot be placed under a scene object: the call logs an error and returns null.
  EXPECT_EQ(instantiate_asset(tpl, w.create_object("SceneThing")), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "instantiate_asset: SceneThing is not an asset"));

  Object* into_asset = instantiate(tpl, holder);
  EXPECT_TRUE(into_asset->is_asset()) << "a copy takes its parent's residence";
}

// Fields go from the first argument to the second, and a type mismatch is reported by returning
// false. Neither component belongs to an Object here, so the copy works without an owner.
TEST(Instantiate, CopyFieldsNeedsTheSameType) {
  Mover a, b;
  a.maxSpeed = 3.0f;
  Kinds k;
  EXPECT_TRUE(copy_fields(a, b));
  EXPECT_EQ(b.maxSpeed, 3.0f);
  EXPECT_FALSE(copy_fields(a, k));
  LogCapture log;
  EXPECT_EQ(instantiate(nullptr), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "instantiate: the source is missing"));
}

}  // namespace
}  // namespace eng::test
