/*
 * Feeds pointer, key and text events into an input object and checks what a game would read in
 * each frame. Events are only queued when they arrive; begin_frame turns them into the state for
 * that frame and drops the pressed and released edges of the one before. Capturing hides that
 * state from the normal queries, while the raw queries still report it. A capture therefore has to
 * come after begin_frame to affect the events of that frame.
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
  // No event was queued, so the pressed edge goes while the held state carries over.
  in.begin_frame();
  EXPECT_FALSE(in.pointer_pressed());
  EXPECT_TRUE(in.pointer_held());
  in.queue_pointer_up();
  in.begin_frame();
  EXPECT_TRUE(in.pointer_released());
  EXPECT_FALSE(in.pointer_held());
  // The touch outlives the release by one frame so that its Ended phase can be read; the next
  // begin_frame removes it.
  EXPECT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  in.begin_frame();
  EXPECT_TRUE(in.touches().empty());
}

// A quick tap can fall wholly between two frames. Both edges must show in the one frame, though
// the pointer is already up by then and held is false.
TEST(Input, PressAndReleaseInOneFrameAreBothSeen) {
  Input in;
  in.queue_pointer_down({1, 1});
  in.queue_pointer_up({2, 2});
  in.begin_frame();
  EXPECT_TRUE(in.pointer_pressed());
  EXPECT_TRUE(in.pointer_released());
  EXPECT_FALSE(in.pointer_held());
  // The press position stays where the pointer went down, (1, 1), and doesn't follow it to the
  // release at (2, 2).
  EXPECT_EQ(in.press_position(), vec2(1, 1));
}

TEST(Input, KeysByName) {
  Input in;
  // Key::Count is the answer for an unknown name. Names are matched with their case, so "space"
  // below isn't found.
  for (const char* n : {"Space", "F", "P", "T", "Y"}) EXPECT_NE(key_from_name(n), Key::Count) << n;
  EXPECT_EQ(key_from_name("space"), Key::Count);
  in.queue_key(Key::Space, true);
  in.begin_frame();
  EXPECT_TRUE(in.key_down(Key::Space));
  EXPECT_TRUE(in.key_held(Key::Space));
  // Key repeat sends further downs without an up between them; only a change from up to down
  // counts as a press.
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

namespace eng {
namespace {

// A press an overlay takes is not the game's from the press to the release; the next press is
// the game's again unless the overlay takes it too. Keys an overlay takes are hidden for a frame.
TEST(Input, ACapturedPressIsHiddenFromTheGameUntilItsRelease) {
  Input in;
  in.capture_pointer();
  EXPECT_FALSE(in.pointer_captured()) << "nothing to take while the pointer is up";
  in.queue_pointer_down({5, 5});
  in.begin_frame();
  // The press was already delivered by begin_frame, so the capture must hide it after the fact,
  // including its touch.
  in.capture_pointer();
  EXPECT_FALSE(in.pointer_pressed());
  EXPECT_FALSE(in.pointer_held());
  EXPECT_TRUE(in.touches().empty());
  EXPECT_TRUE(in.raw_pointer_pressed());
  // Moving while captured doesn't end the capture; only the pointer's position gets through to the
  // normal queries.
  in.queue_pointer_move({50, 5});
  in.begin_frame();
  EXPECT_FALSE(in.pointer_held());
  EXPECT_TRUE(in.raw_pointer_held());
  EXPECT_EQ(in.pointer_position(), vec2(50, 5)) << "where the pointer is stays known";
  in.queue_pointer_up();
  in.begin_frame();
  EXPECT_FALSE(in.pointer_released()) << "the release belongs to the captured press";
  EXPECT_TRUE(in.raw_pointer_released());
  // Nothing releases the capture by hand. It ended with the pointer-up, so this press is visible
  // without another call.
  in.queue_pointer_down({7, 7});
  in.begin_frame();
  EXPECT_FALSE(in.pointer_captured());
  EXPECT_TRUE(in.pointer_pressed()) << "a new press is the game's";

  in.queue_key(Key::Space, true);
  in.queue_text("ab");
  in.begin_frame();
  // Hides keys but leaves the typed text readable, so whoever took the keys can still use it.
  in.capture_keys();
  EXPECT_FALSE(in.key_down(Key::Space));
  EXPECT_TRUE(in.raw_key_down(Key::Space));
  EXPECT_EQ(in.text(), "ab");
  // No key-up was queued, so the key is still down and shows as held once the capture has lapsed.
  // Text belongs to a single frame and is empty again.
  in.begin_frame();
  EXPECT_TRUE(in.key_held(Key::Space)) << "a key capture lasts one frame";
  EXPECT_EQ(in.text(), "");
  for (const char* n : {"Backspace", "Delete", "Home", "End", "Tab", "F1"})
    EXPECT_NE(key_from_name(n), Key::Count) << n;
}

}  // namespace
}  // namespace eng
