/*
 * Checks how queued pointer and key events become per-frame state. Each test queues events on its
 * own Input, calls begin_frame to take them in, and then reads edges such as pressed or released
 * and levels such as held. An edge is gone after the next begin_frame, while a level lasts until
 * the release is taken in.
 */
#include <gtest/gtest.h>

#include "engine/core/input.h"

namespace eng {
namespace {

TEST(Input, EdgesHoldForOneFrame) {
  Input in;
  in.queue_pointer_down({10, 20});
  in.begin_frame();
  EXPECT_TRUE(in.pointer_pressed());
  EXPECT_TRUE(in.pointer_held());
  EXPECT_EQ(in.pointer_position(), vec2(10, 20));
  in.begin_frame();
  EXPECT_FALSE(in.pointer_pressed());
  EXPECT_TRUE(in.pointer_held());
  in.queue_pointer_up();
  in.begin_frame();
  EXPECT_TRUE(in.pointer_released());
  EXPECT_FALSE(in.pointer_held());
  // An ended touch stays listed for the frame of its release, so readers can see the Ended phase
  // before it is dropped.
  EXPECT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  in.begin_frame();
  EXPECT_TRUE(in.touches().empty());
}

TEST(Input, PressAndReleaseInOneFrameAreBothSeen) {
  Input in;
  in.queue_pointer_down({1, 1});
  in.queue_pointer_up({2, 2});
  in.begin_frame();
  EXPECT_TRUE(in.pointer_pressed());
  EXPECT_TRUE(in.pointer_released());
  EXPECT_FALSE(in.pointer_held());
  // Keeps the point of the press, although the pointer was at (2, 2) by the end of the frame.
  EXPECT_EQ(in.press_position(), vec2(1, 1));
}

TEST(Input, KeysByName) {
  Input in;
  for (const char* n : {"Space", "F", "P", "T", "Y"}) EXPECT_NE(key_from_name(n), Key::Count) << n;
  // Names are case-sensitive, and Key::Count stands for no match.
  EXPECT_EQ(key_from_name("space"), Key::Count);
  in.queue_key(Key::Space, true);
  in.begin_frame();
  EXPECT_TRUE(in.key_down(Key::Space));
  EXPECT_TRUE(in.key_held(Key::Space));
  in.queue_key(Key::Space, true);
  in.begin_frame();
  EXPECT_FALSE(in.key_down(Key::Space)) << "a repeat while held is no new press";
  in.queue_key(Key::Space, false);
  in.begin_frame();
  EXPECT_TRUE(in.key_up(Key::Space));
  EXPECT_FALSE(in.key_held(Key::Space));
}

}  // namespace
}  // namespace eng
