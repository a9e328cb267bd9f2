/*
 * Builds small object trees and checks how poses, sibling order, lookups and active state behave
 * as the trees change. Reparenting acts at once on both child lists and can keep either the world
 * pose or the local one. Lookups by name, path, component or tag follow tree or creation order,
 * and component searches skip inactive objects unless told otherwise. Probes from the shared
 * header supply components to find and record the hooks that a move sets off.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace eng::test {
namespace {

// The tolerance absorbs float error from the rotations and scales that the compared vectors pass
// through.
void expect_near(const vec3& a, const vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Hierarchy, ReparentKeepsTheWorldPoseAndLeavesTheOldListAtOnce) {
  World w;
  Object* a = w.create_object("a");
  Object* b = w.create_object("b");
  a->set_position({1, 2, 3});
  a->set_euler_angles({0, 90, 0});
  b->set_position({-5, 0, 0});
  b->set_local_scale({2, 2, 2});
  Object* z0 = w.create_object("z0", a);
  Object* z1 = w.create_object("z1", a);
  z0->set_local_position({0, 0, 1});
  const vec3 before = z0->position();
  // A yaw of 90 degrees turns local +z into world +x, so the offset (0, 0, 1) lands at (1, 2, 3) +
  // (1, 0, 0).
  expect_near(before, {2, 2, 3});

  // Walking children by index while moving them out: the same index now
  // holds the next child.
  z0->set_parent(b);
  EXPECT_EQ(a->child_count(), 1u);
  EXPECT_EQ(a->child(0), z1);
  expect_near(z0->position(), before);
  // The new parent is scaled by 2, so keeping a world scale of 1 means the local scale has to be
  // halved by the move.
  expect_near(z0->world_scale(), {1, 1, 1});
  EXPECT_EQ(z0->parent(), b);

  // Passing false keeps the local pose instead. The local offset is zero, so the object jumps to
  // the new parent's position.
  z1->set_parent(b, false);
  expect_near(z1->position(), b->position());
  // Without the flag the world pose is kept, also when the object becomes a root.
  z1->set_parent(nullptr);
  EXPECT_EQ(z1->parent(), nullptr);
  expect_near(z1->position(), b->position());
}

TEST(Hierarchy, SiblingOrderAndNamedLookups) {
  World w;
  Object* root = w.create_object("root");
  for (const char* n : {"a", "b", "c", "d"}) w.create_object(n, root);
  // Moving "d" from 3 to 1 shifts the others up and gives a, d, b, c. Sending "a" to the end then
  // gives d, b, c, a.
  root->child(3)->set_sibling_index(1);
  EXPECT_EQ(root->child(1)->name(), "d");
  root->child(0)->set_as_last_sibling();
  EXPECT_EQ(root->child(3)->name(), "a");
  EXPECT_EQ(root->find_child("a")->sibling_index(), 3);

  // The dots are part of the name; only a slash separates the steps of a path.
  Object* deep = w.create_object("hand.R.005", w.create_object("forearm", root->find_child("b")));
  EXPECT_EQ(root->find_child("hand.R.005"), nullptr) << "direct children only";
  EXPECT_EQ(root->find_child("b/forearm/hand.R.005"), deep);
  EXPECT_EQ(root->find_deep("hand.R.005"), deep);
  EXPECT_EQ(root->find_deep("root"), root) << "the root matches first";
  EXPECT_EQ(deep->path(), "root/b/forearm/hand.R.005");
}

TEST(Hierarchy, ComponentLookupsWithAndWithoutInactiveObjects) {
  World w;
  Journal j;
  Object* root = w.create_object("root");
  Object* off = w.create_object("off", root);
  Object* on = w.create_object("on", root);
  // The inactive object is the earlier sibling, so a search that includes inactive objects meets
  // its probe first, while the default search has to pass over it to reach the other.
  off->set_active(false);
  Probe* poff = off->add<Probe>(&j, "off");
  Probe* pon = on->add<Probe>(&j, "on");
  EXPECT_EQ(root->get_in_children<Probe>(), pon);
  EXPECT_EQ(root->get_in_children<Probe>(true), poff);
  EXPECT_EQ(root->get_all_in_children<Probe>().size(), 1u);
  EXPECT_EQ(root->get_all_in_children<Probe>(true).size(), 2u);
  // The upward search begins at the object itself, then climbs: the leaf below has no probe and
  // gets its parent's.
  EXPECT_EQ(on->get_in_parents<Probe>(), pon);
  Object* leaf = w.create_object("leaf", on);
  EXPECT_EQ(leaf->get_in_parents<Probe>(), pon);
  EXPECT_EQ(w.find_objects_of_type<Probe>().size(), 1u);
  EXPECT_EQ(w.find_objects_of_type<Probe>(true).size(), 2u);
}

TEST(Hierarchy, ParentingUnderAnInactiveObjectDeactivates) {
  World w;
  Journal j;
  Object* off = w.create_object("off");
  off->set_active(false);
  Object* o = w.create_object("o");
  o->add<Probe>(&j, "o")->log_frames = false;
  // Drops the create and enable lines written when the probe was added, leaving just what the move
  // causes.
  j.clear();
  o->set_parent(off);
  EXPECT_EQ(j.lines, std::vector<std::string>{"o.disable"});
  EXPECT_FALSE(o->active_in_hierarchy());
}

TEST(Hierarchy, TagsAreFoundInCreationOrderAndTransformsConvert) {
  World w;
  Object* first = w.create_object("first");
  Object* second = w.create_object("second");
  // Tagged in the reverse of creation order, so the result can't be in tagging order by accident.
  second->set_tag("ABTESTS");
  first->set_tag("ABTESTS");
  auto all = w.find_with_tag("ABTESTS");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], first);
  EXPECT_EQ(w.find_first_with_tag("ABTESTS"), first);

  first->set_position({10, 0, 0});
  first->set_euler_angles({0, 90, 0});
  expect_near(first->forward(), {1, 0, 0});
  expect_near(first->right(), {0, 0, -1});
  // Two units along the object's forward axis, which is now world +x, gives 10 + 2 = 12.
  const vec3 p = first->transform_point({0, 0, 2});
  expect_near(p, {12, 0, 0});
  expect_near(first->inverse_transform_point(p), {0, 0, 2});
  const vec3 e = first->euler_angles();
  EXPECT_NEAR(e.y, 90.0f, 1e-3f);
  // An angle of -90 reads back as -90 + 360 = 270.
  first->set_euler_angles({0, -90, 0});
  EXPECT_NEAR(first->euler_angles().y, 270.0f, 1e-3f) << "read back in [0, 360)";
}

}  // namespace
}  // namespace eng::test
