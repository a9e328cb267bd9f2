// Clip and controller files: what a good file gives, and that a wrong key or a wrong value is an
// error naming the file and the JSON path (and gives nothing). Also the component types in
// templates, so a data-built obstacle plays its clip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "anim_fixture.h"
#include "engine/anim/anim_json.h"
#include "engine/anim/library.h"
#include "engine/anim/register.h"
#include "engine/core/log.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"

namespace eng::test {
namespace {

// Error checks below compare against names built from this same string, so they hold only while
// the library joins the root, /anim/, the clip name and .json in that way.
const std::string kContent =
    std::string(HOLDRUN_SOURCE_DIR) + "/tests/engine/anim/fixtures/content";

Json parse(const std::string& text) { return Json::parse(text); }

// One bad input and the single error it must give. The path is compared whole, while says only has
// to occur somewhere in the message, so wording around it may change freely.
struct BadCase {
  const char* json;
  const char* path;
  const char* says;
};

// Checks that one mistake in the input gives exactly one error, with no follow-on errors from the
// same mistake.
void expect_single_error(const std::vector<DataError>& errors, const BadCase& c,
                         const std::string& file) {
  // ASSERT_EQ returns from this helper alone: with an empty list errors[0] is never touched below,
  // and the caller's loop still goes on to its next case.
  ASSERT_EQ(errors.size(), 1u) << c.json << "\n" << (errors.empty() ? "" : to_string(errors[0]));
  EXPECT_EQ(errors[0].file, file) << c.json;
  EXPECT_EQ(errors[0].json_path, c.path) << c.json;
  EXPECT_NE(errors[0].message.find(c.says), std::string::npos)
      << c.json << ": " << errors[0].message;
}

TEST(ClipFiles, BadClipsNameTheJsonPathAndGiveNothing) {
  // Each input holds one mistake. The path points at the offending key or value, but a missing key
  // has no place of its own, so the event without a name is reported at /events/0. Where two
  // entries clash, as with the mixed rotations, the later one is blamed: /curves/1/property.
  const BadCase cases[] = {
      {R"({"lenght": 1})", "/lenght", "unknown key 'lenght'"},
      {R"({"length": "two"})", "/length", "expected a number, got a string"},
      {R"({"length": -1})", "/length", "0 seconds or more"},
      {R"({"wrap": "Forever"})", "/wrap", "unknown wrap mode 'Forever'"},
      {R"({"curves": {}})", "/curves", "expected an array"},
      {R"({"curves": [{"path": "A", "property": "position.q", "keys": [[0, 1]]}]})",
       "/curves/0/property", "axis 'q'"},
      {R"({"curves": [{"path": "A", "property": "position.x", "keys": [[0]]}]})", "/curves/0/keys",
       "entry 0"},
      {R"({"curves": [{"path": "A", "property": "position.x", "keys": []}]})", "/curves/0/keys",
       "at least one key"},
      {R"({"curves": [{"property": "position.x", "keys": [[0, 1]], "weight": 1}]})",
       "/curves/0/weight", "unknown key"},
      {R"({"curves": [{"path": 3, "property": "Gate.ratio", "keys": [[0, 1]]}]})", "/curves/0/path",
       "expected a string"},
      {R"({"curves": [{"path": "A", "property": "rotation.x", "keys": [[0, 1]]},
                     {"path": "A", "property": "quaternion.w", "keys": [[0, 1]]}]})",
       "/curves/1/property", "mixes"},
      {R"({"events": [{"time": 0.5}]})", "/events/0", "missing 'name'"},
      {R"({"events": [{"time": 0.5, "name": "X", "int": 1.5}]})", "/events/0/int",
       "expected an integer"},
      {R"({"length": 1, "events": [{"time": 2, "name": "X"}]})", "/events/0/time",
       "past the clip's length"},
  };
  for (const BadCase& c : cases) {
    // A fresh list for each case, since the check expects a size of exactly 1 and errors from
    // earlier cases would add up.
    std::vector<DataError> errors;
    EXPECT_EQ(read_clip_json(parse(c.json), "bad", "anim/bad.json", errors), nullptr) << c.json;
    expect_single_error(errors, c, "anim/bad.json");
  }
}

// A clip written out (an input recording, say) reads back as the same clip: length, wrap, every
// curve and the events with their arguments, times kept to the float they were.
TEST(ClipFiles, AWrittenClipReadsBackTheSame) {
  AnimationClip clip("recorded");
  clip.set_wrap_mode(WrapMode::Loop);
  // The tangents of 180 equal the slope between the keys, 360 over 2 seconds, so this is a steady
  // turn with tangents written out explicitly; the next curve leaves its tangents out.
  ASSERT_TRUE(clip.add_curve("Blade", "rotation.y", Curve({{0, 0, 180, 180}, {2, 360, 180, 180}})));
  // An empty path with a Component.field property becomes a field track, while the Blade curve
  // above becomes a transform track, so the file has to carry both kinds.
  ASSERT_TRUE(clip.add_curve("", "ObstacleScript.isClosing", Curve({{0, 0}, {0.8f, 1}})));
  // This is the float just above 3.95. A writer that rounded to a few decimals would read back as
  // 3.95 and fail the exact comparison below.
  clip.add_event({3.9500003f, "SimulateMouseDown"});
  ClipEvent with_args{11.450001f, "ThrowShoesOnFinish", true, 2, 0.5f, "left"};
  clip.add_event(with_args);
  // The curves end at 2 and 0.8 seconds, so the length comes from the last event, 11.450001. The
  // reader refuses events past the length, so if the two numbers were rounded differently on
  // writing, the clip might not load at all.
  clip.set_length(clip.content_length());
  const Json written = write_clip_json(clip);
  std::vector<DataError> errors;
  // Goes through dumped text and a new parse instead of handing the Json object over, so the
  // number formatting is tested too.
  const auto read =
      read_clip_json(Json::parse(written.dump()), "recorded", "recorded.json", errors);
  ASSERT_NE(read, nullptr) << (errors.empty() ? "" : to_string(errors[0]));
  EXPECT_EQ(read->length(), clip.length()) << "the last event sits exactly at the end";
  EXPECT_EQ(read->wrap_mode(), WrapMode::Loop);
  EXPECT_EQ(read->transform_tracks().size(), 1u);
  ASSERT_EQ(read->field_tracks().size(), 1u);
  EXPECT_EQ(read->field_tracks()[0].field, "isClosing");
  ASSERT_EQ(read->events().size(), 2u);
  EXPECT_EQ(read->events()[0].time, 3.9500003f);
  EXPECT_EQ(read->events()[1].name, "ThrowShoesOnFinish");
  EXPECT_EQ(read->events()[1].int_arg, 2);
  EXPECT_EQ(read->events()[1].string_arg, "left");
  // Writing the clip again compares everything the format holds at once, including the curve keys
  // and tangents that the checks above do not look at one by one.
  EXPECT_EQ(write_clip_json(*read), written);

  std::string why;
  // Needs a folder that does not exist: the save must return false and put the path it tried into
  // the text.
  EXPECT_FALSE(save_clip_file(clip, "/nonexistent-folder/clip.json", &why));
  EXPECT_NE(why.find("/nonexistent-folder/clip.json"), std::string::npos) << why;
}

TEST(ClipFiles, BadControllersNameTheJsonPath) {
  // Knows one clip, idle, and leaves its error string untouched for others, so the "not found"
  // message in the cases below has to come from the controller reader itself.
  const ClipLookup clips = [](const std::string& name,
                              std::string&) -> std::shared_ptr<AnimationClip> {
    return name == "idle" ? make_clip("idle", 1.0f) : nullptr;
  };
  // Each input is otherwise complete, so that only the intended rule is broken. The transition to
  // the unknown state B, for example, has an exit time, because a transition with neither
  // conditions nor an exit time is an error of its own. Condition modes are checked against the
  // parameter's type: If does not fit a Float, and IfNot does not fit a Trigger.
  const BadCase cases[] = {
      {R"({"states": [{"name": "A"}], "state": []})", "/state", "unknown key 'state'"},
      {R"({"states": []})", "/states", "at least one state"},
      {R"({"states": [{"name": "A", "clip": "missing"}]})", "/states/0/clip",
       "clip 'missing' not found"},
      {R"({"states": [{"name": "A", "clip": "idle"}, {"name": "A"}]})", "/states/1/name",
       "second state"},
      {R"({"states": [{"name": "A"}], "default_state": "B"})", "/default_state",
       "no state named 'B'"},
      {R"({"parameters": [{"name": "P", "type": "Number"}], "states": [{"name": "A"}]})",
       "/parameters/0/type", "unknown parameter type"},
      {R"({"parameters": [{"name": "P", "type": "Trigger", "default": true}], "states": [{"name": "A"}]})",
       "/parameters/0/default", "no default"},
      {R"({"parameters": [{"name": "P", "type": "Bool"}], "states": [{"name": "A", "speed_parameter": "P"}]})",
       "/states/0/speed_parameter", "must be a Float"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exit_time": 1}]})",
       "/transitions/0/to", "no state named 'B'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "/transitions/0", "conditions or an exit time"},
      {R"({"parameters": [{"name": "P", "type": "Float"}], "states": [{"name": "A"}],
           "transitions": [{"from": "Any State", "to": "A", "conditions": [{"parameter": "P", "mode": "Bigger"}]}]})",
       "/transitions/0/conditions/0/mode", "unknown mode 'Bigger'"},
      {R"({"parameters": [{"name": "P", "type": "Float"}], "states": [{"name": "A"}],
           "transitions": [{"from": "Any State", "to": "A", "conditions": [{"parameter": "P", "mode": "If"}]}]})",
       "/transitions/0/conditions/0/mode", "does not fit the Float parameter 'P'"},
      {R"({"parameters": [{"name": "T", "type": "Trigger"}], "states": [{"name": "A"}],
           "transitions": [{"from": "Any State", "to": "A", "conditions": [{"parameter": "T", "mode": "IfNot"}]}]})",
       "/transitions/0/conditions/0/mode", "does not fit the Trigger"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exit_time": 1, "duration": "long"}]})",
       "/transitions/0/duration", "expected a number"},
  };
  for (const BadCase& c : cases) {
    std::vector<DataError> errors;
    EXPECT_EQ(read_controller_json(parse(c.json), "bad", "controllers/bad.json", clips, errors),
              nullptr)
        << c.json;
    expect_single_error(errors, c, "controllers/bad.json");
  }
}

TEST(ClipFiles, TheLibraryReportsBrokenFilesByFileAndPathOnce) {
  // A library of the test's own, so its error list starts empty and the indices below can be
  // relied on.
  AnimationLibrary lib(kContent);
  // Must be in place before the first lookup, because the errors are logged while the clips are
  // being loaded.
  LogCapture log;
  EXPECT_EQ(lib.clip("broken/wrong_key"), nullptr);
  EXPECT_EQ(lib.clip("broken/wrong_type"), nullptr);
  EXPECT_EQ(lib.clip("broken/wrong_key"), nullptr);  // not tried again
  EXPECT_EQ(lib.clip("missing/nothing"), nullptr);
  // Four lookups give three errors: the failure of wrong_key is remembered, and its second lookup
  // returns null without another report.
  ASSERT_EQ(lib.errors().size(), 3u);
  EXPECT_EQ(lib.errors()[0].file, kContent + "/anim/broken/wrong_key.json");
  EXPECT_EQ(lib.errors()[0].json_path, "/curves/0/tangents");
  EXPECT_EQ(lib.errors()[1].file, kContent + "/anim/broken/wrong_type.json");
  EXPECT_EQ(lib.errors()[1].json_path, "/events/0/time");
  EXPECT_EQ(lib.errors()[1].message, "expected a number, got a string");
  EXPECT_EQ(lib.errors()[2].message, "cannot read the file");
  EXPECT_TRUE(log.contains(
      LogLevel::Error,
      kContent + "/anim/broken/wrong_type.json:/events/0/time: expected a number, got a string"));
}

TEST(ClipFiles, AControllerFileDrivesASkeleton) {
  // Declared before the World, so it is destroyed after it; the animator holds a plain pointer to
  // this library.
  AnimationLibrary lib(kContent);
  World w;
  Skeleton sk(w);
  // Filled in before it joins the body, so the animator is never attached without its controller
  // name and library.
  auto made = std::make_unique<Animator>();
  made->controller = "small";
  made->library = &lib;
  sk.body->add_component(std::move(made));
  Animator* a = sk.body->get<Animator>();
  auto* gate = sk.body->add<Gate>();
  ASSERT_NE(a->controller_data(), nullptr)
      << (lib.errors().empty() ? "" : to_string(lib.errors()[0]));
  // Nothing has been set from code yet, so the state and the two parameter values are the ones the
  // controller file gives.
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_EQ(a->get_integer("DanceIndex"), 2);
  EXPECT_FLOAT_EQ(a->get_float("RunSpeed"), 1.0f);
  run_frames(w, 40);
  EXPECT_EQ(gate->events, std::vector<std::string>{"SetSuperIdleBool"});
  // Ten frames, about 0.17 s, are enough for the transition to finish, so the hips and spine below
  // show Run without any of Idle mixed in.
  a->set_bool("RunB", true);
  run_frames(w, 10);
  EXPECT_TRUE(a->is_in_state("Run"));
  EXPECT_NEAR(sk.hips->local_position().x, 10.0f, 1e-5f);  // BendRatio 0: the run clip alone
  EXPECT_NEAR(angle(sk.spine->local_rotation(), from_euler(0, 90, 0)), 0.0f, 0.05f);
  // Drops the event from Idle, so that the loop below sees only what the run clip fires.
  gate->events.clear();
  run_frames(w, 60);  // 1 s of a 0.8 s run loop passes both footprints at least once
  EXPECT_GE(gate->events.size(), 2u);
  for (const std::string& e : gate->events)
    EXPECT_TRUE(e == "PlaceLeftFootprint" || e == "PlaceRightFootprint") << e;
  // A non-looping state with an exit time of 1 hands back to Idle after its clip.
  a->play("Waving");
  // 55 frames are about 0.92 s and 65 about 1.08 s, so the two checks enclose the end of the clip.
  // The second also accepts a blend into Idle that is still under way.
  run_frames(w, 55);
  EXPECT_TRUE(a->is_in_state("Waving"));
  run_frames(w, 10);
  EXPECT_TRUE(a->is_in_or_entering("Idle"));
}

TEST(ClipFiles, PreloadingATemplateReadsItsControllerAndClipsAhead) {
  // A copy of the content that can go away, to show what was read before it did.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("holdrun_anim_preload_" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left: a recursive copy without an
  // overwrite option fails on files that already exist.
  std::filesystem::remove_all(root);
  std::filesystem::copy(kContent, root, std::filesystem::copy_options::recursive);
  AnimationLibrary lib(root.string());
  World w;
  Object* tpl = w.create_asset("Runner");
  auto* animator = tpl->add<Animator>();
  animator->controller = "small";
  animator->library = &lib;
  Object* prop = w.create_asset("Prop", tpl);
  // Preloading has to reach inactive children too, since they can be switched on after the
  // template is spawned.
  prop->set_active(false);
  auto* player = prop->add<ClipPlayer>();
  player->clip = "props/spinner";
  player->library = &lib;
  preload(tpl);
  // With the files gone, a lookup that was not served from memory would return null and add an
  // error, so the checks below prove what was read ahead.
  std::filesystem::remove_all(root);
  EXPECT_NE(lib.controller("small"), nullptr);
  EXPECT_NE(lib.clip("runner/run"), nullptr) << "the controller's clips come with it";
  EXPECT_NE(lib.clip("props/spinner"), nullptr);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(lib.errors().empty()) << to_string(lib.errors().front());
}

TEST(ClipFiles, TemplatesCarryClipPlayersThatPlayOnSpawn) {
  // The shared library outlives this test, so clips and errors kept from other tests are dropped
  // before the root changes.
  AnimationLibrary::shared().clear();
  AnimationLibrary::shared().set_content_root(kContent);
  World w;
  TypeRegistry types;
  register_anim_types(types);
  // The spinner template also carries a Gate, a test type that register_anim_types does not know.
  types.add<Gate>();
  EXPECT_TRUE(find_component_type_errors(types).empty());
  TemplateLibrary templates(w, types, kContent);
  Object* tpl = templates.get("spinner");
  ASSERT_NE(tpl, nullptr) << (templates.errors().empty() ? "" : to_string(templates.errors()[0]));
  Object* spinner = instantiate(tpl);
  ASSERT_NE(spinner, nullptr);
  auto* gate = spinner->get<Gate>();
  ClipPlayer* player = spinner->get<ClipPlayer>();
  // Checked before any frame has run: playing must begin with the spawn itself.
  ASSERT_TRUE(player->is_playing());
  ClipState* s = player->main_state();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->wrap_mode, WrapMode::Loop);
  // Placing the playhead by hand gives the next frame a known time to show, whatever the player
  // did on spawning.
  s->set_time(0.5f);
  w.frame(kFrame);
  EXPECT_NEAR(angle(spinner->find_child("Blade")->local_rotation(), from_euler(0, 90, 0)), 0.0f,
              0.05f);
  EXPECT_FALSE(gate->closed);
  EXPECT_NEAR(gate->ratio, 0.25f, 1e-5f);
  // 40 frames add about 0.67 s, taking the playhead from 0.5 to about 1.17. On the way the gate
  // closes and the event fires exactly once, with its argument in the recorded text.
  run_frames(w, 40);
  EXPECT_TRUE(gate->closed);
  EXPECT_EQ(gate->events, std::vector<std::string>{"ActivateAction(3)"});
  // Puts the shared library back on the default root, so later tests do not find fixture clips.
  AnimationLibrary::shared().clear();
  AnimationLibrary::shared().set_content_root("content");
}

}  // namespace
}  // namespace eng::test
