// Reading clip and controller files. Every problem is reported (not just the first), each with
// the JSON pointer of the offending value, and any problem makes the whole file give nothing, so a
// half-read clip never reaches a player.
#include "engine/anim/anim_json.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/data/templates.h"

namespace eng {

namespace {

// Carries the error reporting that the clip and controller readers share. Each helper appends a
// problem to the caller's list and raises count, and the reader carries on with whatever it can
// still check. Only at the end does it look at count and give up its result if anything was wrong.
// A helper's false or null therefore means "skip this value", not "stop reading". The file name
// and the error list are held by reference, so both must outlive the Reader.
class Reader {
 public:
  Reader(const std::string& file, std::vector<DataError>& errors) : file_(file), errors_(errors) {}

  // The one place that adds to the list, which keeps count in step with it; pushing to errors_
  // directly would let a faulty file through.
  void error(const std::string& path, std::string message) {
    ++count;
    errors_.push_back({file_, path, std::move(message)});
  }

  // True when j is an object; every key outside `keys` is reported.
  bool object(const Json& j, const std::string& path, std::initializer_list<const char*> keys) {
    if (!j.is_object()) {
      error(path, std::string("expected an object, got ") + json_kind(j));
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
        continue;
      std::string list;
      for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
      // An unknown key is counted but does not end the check, so the object's known keys are still
      // read and their problems reported in the same pass.
      error(path + json_path_key(it.key()),
            "unknown key '" + it.key() + "' (expected one of: " + list + ")");
    }
    return true;
  }

  // Reads obj[key] into out. A missing key is an error only when required.
  template <class T>
  bool get(const Json& obj, const char* key, const std::string& path, T& out,
           bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      // The error points at the enclosing object, since a missing key has no value of its own to
      // point at.
      if (required) error(path, std::string("missing '") + key + "'");
      return false;
    }
    std::string why;
    // A value of the wrong kind is an error even when the key is optional. False thus covers both
    // "absent" and "unreadable", and only the second, or a missing required key, is counted.
    if (!json_to_value(*it, out, why)) {
      error(path + json_path_key(key), why);
      return false;
    }
    return true;
  }

  // Null means absent or not an array, with the same rule for what gets reported. The pointer
  // leads into obj, so it is good only while that JSON lives and is not changed.
  const Json* array(const Json& obj, const char* key, const std::string& path,
                    bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) error(path, std::string("missing '") + key + "'");
      return nullptr;
    }
    if (!it->is_array()) {
      error(path + json_path_key(key), std::string("expected an array, got ") + json_kind(*it));
      return nullptr;
    }
    return &*it;
  }

  // Problems found by this Reader alone. The error list may already hold those of other files, so
  // its size cannot tell whether this file is good.
  size_t count = 0;

 private:
  const std::string& file_;
  std::vector<DataError>& errors_;
};

// Matches against parameter_type_name, so the spelling accepted here is the one used in messages.
// The match is exact, case included, and out is left alone when nothing fits.
bool parse_parameter_type(const std::string& s, ParameterType& out) {
  for (ParameterType t :
       {ParameterType::Float, ParameterType::Int, ParameterType::Bool, ParameterType::Trigger})
    if (s == parameter_type_name(t)) {
      out = t;
      return true;
    }
  return false;
}

// Exact match like the parameter types; out is written only on success.
bool parse_condition_mode(const std::string& s, ConditionMode& out) {
  static const std::pair<const char*, ConditionMode> modes[] = {
      {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
      {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
      {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual}};
  for (const auto& [name, mode] : modes)
    if (s == name) {
      out = mode;
      return true;
    }
  return false;
}

}  // namespace

// Curves and events are read before the length, because a file without a length takes it from the
// content already added to the clip. The name comes from the caller; the file has no key for it.
std::shared_ptr<AnimationClip> read_clip_json(const Json& j, std::string name,
                                              const std::string& file,
                                              std::vector<DataError>& errors) {
  Reader r(file, errors);
  if (!r.object(j, "", {"length", "wrap", "curves", "events"})) return nullptr;
  auto clip = std::make_shared<AnimationClip>(std::move(name));

  std::string wrap;
  if (r.get(j, "wrap", "", wrap)) {
    // Left unset here and read only when parse_wrap_mode succeeds. Without a "wrap" key the clip
    // keeps the mode it was made with.
    WrapMode m;
    if (parse_wrap_mode(wrap, m))
      clip->set_wrap_mode(m);
    else
      r.error("/wrap",
              "unknown wrap mode '" + wrap + "' (expected Once, Loop, PingPong or ClampForever)");
  }

  if (const Json* curves = r.array(j, "curves", "")) {
    for (size_t i = 0; i < curves->size(); ++i) {
      const std::string at = "/curves" + json_path_index(i);
      const Json& c = (*curves)[i];
      if (!r.object(c, at, {"path", "property", "keys"})) continue;
      std::string path, property;
      Curve keys;
      // The path may be left out and then stays empty; property and keys are required.
      r.get(c, "path", at, path);
      // Both results are stored before either is tested, so a curve lacking both gets two reports
      // instead of one.
      const bool ok_property = r.get(c, "property", at, property, true);
      const bool ok_keys = r.get(c, "keys", at, keys, true);
      if (!ok_property || !ok_keys) continue;
      if (keys.empty()) {
        r.error(at + "/keys", "a curve needs at least one key");
        continue;
      }
      std::string why;
      // The clip itself decides whether it can take the property, and its reason is reported
      // against the property's place in the file.
      if (!clip->add_curve(path, property, std::move(keys), &why)) r.error(at + "/property", why);
    }
  }

  if (const Json* events = r.array(j, "events", "")) {
    for (size_t i = 0; i < events->size(); ++i) {
      const std::string at = "/events" + json_path_index(i);
      const Json& e = (*events)[i];
      if (!r.object(e, at, {"time", "name", "int", "float", "string"})) continue;
      ClipEvent ev;
      const bool ok_time = r.get(e, "time", at, ev.time, true);
      const bool ok_name = r.get(e, "name", at, ev.name, true);
      if (ok_name && ev.name.empty()) r.error(at + "/name", "an event needs a name");
      // Remembers that an int was given, so an explicit 0 differs from none. The float and string
      // have no such flag.
      ev.has_int = r.get(e, "int", at, ev.int_arg);
      r.get(e, "float", at, ev.float_arg);
      r.get(e, "string", at, ev.string_arg);
      if (ok_time && ev.time < 0.0f) r.error(at + "/time", "an event time cannot be negative");
      // An event with an empty or negative entry may still be added here; the error counted above
      // already keeps the clip from being returned.
      if (ok_time && ok_name) clip->add_event(std::move(ev));
    }
  }

  float length = 0.0f;
  if (r.get(j, "length", "", length)) {
    // Written as a negated comparison so that NaN fails too, since every comparison with NaN is
    // false; isfinite then turns away infinity.
    if (!(length >= 0.0f) || !std::isfinite(length)) {
      r.error("/length", "expected a length of 0 seconds or more");
    } else {
      clip->set_length(length);
      // Goes through the JSON again, not the clip's events: events skipped above are not in the
      // clip, so its indexes could differ from those the error pointers need.
      if (const Json* events = r.array(j, "events", ""))
        for (size_t i = 0; i < events->size(); ++i) {
          const Json& e = (*events)[i];
          // Entries that are not objects, or whose time is missing or not a number, are passed
          // over here because the first pass has reported them.
          auto t = e.is_object() ? e.find("time") : e.end();
          // Compared as the floats both are kept as: a time written in its shortest float form
          // ("11.450001") reads as a double a little above the same float length.
          if (e.is_object() && t != e.end() && t->is_number() &&
              static_cast<float>(t->get<double>()) > length)
            r.error("/events" + json_path_index(i) + "/time",
                    "event time " + t->dump() + " is past the clip's length");
        }
    }
  } else if (!j.contains("length")) {
    clip->set_length(clip->content_length());
  }
  // The single exit for all the problems gathered above: one is enough to drop the whole clip.
  if (r.count) return nullptr;
  return clip;
}

// When the file cannot be read or parsed, read_json_file has the error list to report to and
// nothing further is checked. The path doubles as the file name shown in later errors.
std::shared_ptr<AnimationClip> load_clip_file(const std::string& path, std::string name,
                                              std::vector<DataError>& errors) {
  Json j;
  if (!read_json_file(path, j, errors)) return nullptr;
  return read_clip_json(j, std::move(name), path, errors);
}

// The inverse of read_clip_json, using the same keys and property names; a key added to one must
// be added to the other, or the reader will report it as unknown.
Json write_clip_json(const AnimationClip& clip) {
  Json j = Json::object();
  j["length"] = value_to_json(clip.length());
  j["wrap"] = wrap_mode_name(clip.wrap_mode());
  Json curves = Json::array();
  // Channels without a curve are skipped, so a track that animates only its height yields a single
  // "position.y" entry.
  const auto add = [&curves](const std::string& path, const std::string& property,
                             const Curve* curve) {
    if (!curve) return;
    Json c = Json::object();
    c["path"] = path;
    c["property"] = property;
    c["keys"] = value_to_json(*curve);
    curves.push_back(std::move(c));
  };
  static const char* const kAxes[] = {"x", "y", "z", "w"};
  for (const TransformTrack& t : clip.transform_tracks()) {
    for (int a = 0; a < 3; ++a) {
      // The inner names are the track's member plus an axis: a = 1 gives "position.y" and
      // "rotation.y". Euler curves go out as "rotation", while quaternion curves have their own
      // name and a fourth axis, w.
      add(t.path, std::string("position.") + kAxes[a], t.position[a]);
      add(t.path, std::string("rotation.") + kAxes[a], t.euler[a]);
    }
    for (int a = 0; a < 4; ++a) add(t.path, std::string("quaternion.") + kAxes[a], t.quaternion[a]);
    for (int a = 0; a < 3; ++a) add(t.path, std::string("scale.") + kAxes[a], t.scale[a]);
  }
  // Field curves are named by component and field joined with a dot, the form handed back to
  // add_curve on reading.
  for (const FieldTrack& f : clip.field_tracks()) add(f.path, f.component + "." + f.field, f.curve);
  // Left out when there are no curves, whereas "events" is written even as an empty array. The
  // reader accepts both.
  if (!curves.empty()) j["curves"] = std::move(curves);
  Json events = Json::array();
  for (const ClipEvent& e : clip.events()) {
    Json ev = Json::object();
    ev["time"] = value_to_json(e.time);
    ev["name"] = e.name;
    // Tested by the flag, not the value, so an int argument of 0 survives a save and load. A float
    // of 0 or an empty string is left out.
    if (e.has_int) ev["int"] = e.int_arg;
    if (e.float_arg != 0.0f) ev["float"] = value_to_json(e.float_arg);
    if (!e.string_arg.empty()) ev["string"] = e.string_arg;
    events.push_back(std::move(ev));
  }
  j["events"] = std::move(events);
  return j;
}

// The text is built in full before the file is opened, so making the JSON never happens with a
// half-written file open.
bool save_clip_file(const AnimationClip& clip, const std::string& path, std::string* error) {
  const std::string text = write_clip_json(clip).dump(2) + "\n";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = path + ": cannot write the clip: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closed even after a short write, so the handle is released. Its result matters because
  // buffered bytes may reach the disk only now, and a full disk can show up here first.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    // EIO stands in when errno is 0, so that the message does not describe a failure as a success.
    if (error) *error = path + ": cannot write the clip: " + std::strerror(errno ? errno : EIO);
    return false;
  }
  return true;
}

// The sections are read in the order they depend on each other: states name parameters, and the
// default state and transitions name states. Each name becomes an index into the controller's
// lists, so moving a section earlier would make its lookups fail.
std::shared_ptr<AnimatorController> read_controller_json(const Json& j, std::string name,
                                                         const std::string& file,
                                                         const ClipLookup& clips,
                                                         std::vector<DataError>& errors) {
  Reader r(file, errors);
  if (!r.object(j, "", {"parameters", "states", "default_state", "transitions"})) return nullptr;
  auto ctl = std::make_shared<AnimatorController>();
  ctl->name = std::move(name);

  // Turns a clip name into a clip and reports a failed lookup at the place that named it. With an
  // empty lookup function every named clip counts as not found.
  const auto clip_named = [&](const std::string& clip_name,
                              const std::string& at) -> std::shared_ptr<AnimationClip> {
    std::string why;
    auto clip = clips ? clips(clip_name, why) : nullptr;
    if (!clip) r.error(at, "clip '" + clip_name + "' not found" + (why.empty() ? "" : ": " + why));
    return clip;
  };

  if (const Json* params = r.array(j, "parameters", "")) {
    for (size_t i = 0; i < params->size(); ++i) {
      const std::string at = "/parameters" + json_path_index(i);
      const Json& p = (*params)[i];
      if (!r.object(p, at, {"name", "type", "default"})) continue;
      std::string pname, ptype;
      const bool ok_name = r.get(p, "name", at, pname, true);
      // The type is read before ok_name is tested, so a parameter missing both name and type has
      // both reported.
      if (!r.get(p, "type", at, ptype, true) || !ok_name) continue;
      ParameterType type;
      if (!parse_parameter_type(ptype, type)) {
        r.error(at + "/type",
                "unknown parameter type '" + ptype + "' (expected Float, Int, Bool or Trigger)");
        continue;
      }
      // Names are how states and conditions refer to parameters, so a second one with the same
      // name could not be told apart; the first is kept for the checks that follow.
      if (ctl->find_parameter(pname) >= 0) {
        r.error(at + "/name", "a second parameter named '" + pname + "'");
        continue;
      }
      const int index = ctl->add_parameter(pname, type);
      AnimatorParameter& param = ctl->parameters[index];
      // Without a "default" the parameter keeps the value add_parameter gave it.
      if (!p.contains("default")) continue;
      switch (type) {
        case ParameterType::Float: r.get(p, "default", at, param.default_float); break;
        case ParameterType::Int: r.get(p, "default", at, param.default_int); break;
        case ParameterType::Bool: r.get(p, "default", at, param.default_bool); break;
        case ParameterType::Trigger:
          r.error(at + "/default", "a trigger has no default (it starts unset)");
          break;
      }
    }
  }

  // Looks up a parameter by name and checks its type. -1 is returned both for an optional key left
  // out, which is no error, and for a name that is unknown or of the wrong type, which is. The
  // text in what ends the wrong-type message, as in "parameter 'hit' is a Trigger; a speed
  // multiplier must be a Float".
  const auto param_of = [&](const Json& obj, const char* key, const std::string& at, bool required,
                            std::initializer_list<ParameterType> types, const char* what) -> int {
    std::string pname;
    if (!r.get(obj, key, at, pname, required)) return -1;
    const int index = ctl->find_parameter(pname);
    if (index < 0) {
      r.error(at + json_path_key(key), "no parameter named '" + pname + "'");
      return -1;
    }
    const ParameterType t = ctl->parameters[index].type;
    if (std::find(types.begin(), types.end(), t) == types.end()) {
      r.error(at + json_path_key(key),
              "parameter '" + pname + "' is a " + parameter_type_name(t) + "; " + what);
      return -1;
    }
    return index;
  };

  if (const Json* states = r.array(j, "states", "", true)) {
    if (states->empty()) r.error("/states", "a controller needs at least one state");
    for (size_t i = 0; i < states->size(); ++i) {
      const std::string at = "/states" + json_path_index(i);
      const Json& s = (*states)[i];
      if (!r.object(s, at, {"name", "clip", "blend", "speed", "speed_parameter", "loop"})) continue;
      std::string sname;
      if (!r.get(s, "name", at, sname, true)) continue;
      // "Any State" is kept back because a transition's "from" uses it to mean every state; a real
      // state of that name could never be picked as a source.
      if (sname.empty() || sname == "Any State") {
        r.error(at + "/name", "'" + sname + "' cannot name a state");
        continue;
      }
      if (ctl->find_state(sname) >= 0) {
        r.error(at + "/name", "a second state named '" + sname + "'");
        continue;
      }
      // The state is added as soon as its name is accepted, before its other keys are checked. A
      // bad clip or speed then does not also make every transition to this state fail. The
      // reference holds because nothing else in this pass adds a state.
      AnimatorState& st = ctl->states[ctl->add_state(sname, nullptr)];
      if (r.get(s, "clip", at, st.clip_name)) st.clip = clip_named(st.clip_name, at + "/clip");
      r.get(s, "speed", at, st.speed);
      st.speed_parameter = param_of(s, "speed_parameter", at, false, {ParameterType::Float},
                                    "a speed multiplier must be a Float");
      bool loop = false;
      // Three outcomes: 1 for true, 0 for false, and the state's initial value when the key is
      // absent, so "not given" stays distinct from false.
      if (r.get(s, "loop", at, loop)) st.loop = loop ? 1 : 0;
      auto blend = s.find("blend");
      if (blend == s.end()) continue;
      const std::string bat = at + "/blend";
      // Reported without leaving, so mistakes inside the blend tree come out in the same run.
      if (s.contains("clip")) r.error(bat, "a state has either a clip or a blend tree, not both");
      if (!r.object(*blend, bat, {"parameter", "children"})) continue;
      st.blend_parameter = param_of(*blend, "parameter", bat, true, {ParameterType::Float},
                                    "a blend tree needs a Float");
      const Json* children = r.array(*blend, "children", bat, true);
      if (!children) continue;
      if (children->empty()) r.error(bat + "/children", "a blend tree needs at least one clip");
      for (size_t c = 0; c < children->size(); ++c) {
        const std::string cat = bat + "/children" + json_path_index(c);
        const Json& ch = (*children)[c];
        if (!r.object(ch, cat, {"clip", "threshold"})) continue;
        BlendChild child;
        const bool ok_clip = r.get(ch, "clip", cat, child.clip_name, true);
        r.get(ch, "threshold", cat, child.threshold, true);
        // Looked up only when the name was read; otherwise an unreadable name would bring a
        // second, misleading "not found" error.
        if (ok_clip) child.clip = clip_named(child.clip_name, cat + "/clip");
        st.children.push_back(std::move(child));
      }
      // The file may list children in any order: thresholds 1, 0, 0.5 are kept as 0, 0.5, 1. Being
      // stable, the sort leaves children with equal thresholds in file order.
      std::stable_sort(
          st.children.begin(), st.children.end(),
          [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
    }
  }

  std::string def;
  if (r.get(j, "default_state", "", def)) {
    // A missing default_state leaves the controller's initial value; an unknown one gives -1,
    // which is put back to 0 after the report so that no negative index stays in the controller.
    ctl->default_state = ctl->find_state(def);
    if (ctl->default_state < 0) {
      r.error("/default_state", "no state named '" + def + "'");
      ctl->default_state = 0;
    }
  }

  if (const Json* transitions = r.array(j, "transitions", "")) {
    for (size_t i = 0; i < transitions->size(); ++i) {
      const std::string at = "/transitions" + json_path_index(i);
      const Json& t = (*transitions)[i];
      if (!r.object(t, at,
                    {"from", "to", "conditions", "exit_time", "duration", "offset",
                     "can_transition_to_self"}))
        continue;
      AnimatorTransition tr;
      std::string from, to;
      if (r.get(t, "from", at, from, true)) {
        // -1 is both the mark for "Any State" and find_state's answer for an unknown name, so the
        // next test has to look at the name as well.
        tr.from = from == "Any State" ? -1 : ctl->find_state(from);
        if (from != "Any State" && tr.from < 0)
          r.error(at + "/from", "no state named '" + from + "'");
      }
      if (r.get(t, "to", at, to, true)) {
        // "Any State" gets no special treatment as a target: no state can bear that name, so it is
        // reported as unknown.
        tr.to = ctl->find_state(to);
        if (tr.to < 0) r.error(at + "/to", "no state named '" + to + "'");
      }
      // Giving the key is what turns the exit time on, so an exit time of 0 is different from
      // having none.
      tr.has_exit_time = r.get(t, "exit_time", at, tr.exit_time);
      if (tr.has_exit_time && !(tr.exit_time >= 0.0f))
        r.error(at + "/exit_time", "an exit time cannot be negative");
      if (r.get(t, "duration", at, tr.duration) && !(tr.duration >= 0.0f))
        r.error(at + "/duration", "a duration cannot be negative");
      r.get(t, "offset", at, tr.offset);
      r.get(t, "can_transition_to_self", at, tr.can_transition_to_self);
      const Json* conds = r.array(t, "conditions", at);
      if (conds) {
        for (size_t c = 0; c < conds->size(); ++c) {
          const std::string cat = at + "/conditions" + json_path_index(c);
          const Json& cj = (*conds)[c];
          if (!r.object(cj, cat, {"parameter", "mode", "threshold"})) continue;
          AnimatorCondition cond;
          std::string mode;
          // All four types are listed, so the type check cannot fail here and the closing text can
          // stay empty. Whether the type suits the mode is judged below, once both are known.
          cond.parameter = param_of(cj, "parameter", cat, true,
                                    {ParameterType::Float, ParameterType::Int, ParameterType::Bool,
                                     ParameterType::Trigger},
                                    "");
          const bool ok_mode = r.get(cj, "mode", cat, mode, true);
          r.get(cj, "threshold", cat, cond.threshold);
          // Left only after parameter, mode and threshold have each been read, so one condition
          // can report several problems.
          if (!ok_mode) continue;
          if (!parse_condition_mode(mode, cond.mode)) {
            r.error(cat + "/mode", "unknown mode '" + mode +
                                       "' (expected If, IfNot, Greater, Less, Equals or NotEqual)");
            continue;
          }
          // The unknown parameter has been reported already, and -1 must not be used as an index
          // on the next line.
          if (cond.parameter < 0) continue;
          const ParameterType type = ctl->parameters[cond.parameter].type;
          const bool truth = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
          // If and IfNot need a Bool, with If also open to a Trigger; the four comparisons need a
          // Float or an Int. So IfNot on a Trigger and Equals on a Bool are both refused.
          const bool fits =
              truth ? (type == ParameterType::Bool ||
                       (type == ParameterType::Trigger && cond.mode == ConditionMode::If))
                    : (type == ParameterType::Float || type == ParameterType::Int);
          if (!fits)
            r.error(cat + "/mode", "mode " + mode + " does not fit the " +
                                       parameter_type_name(type) + " parameter '" +
                                       ctl->parameters[cond.parameter].name + "'");
          tr.conditions.push_back(cond);
        }
      }
      // Looks at the conditions as written in the file, not those accepted, so a transition whose
      // only condition was faulty is not also accused of having none.
      if ((!conds || conds->empty()) && !tr.has_exit_time)
        r.error(at, "a transition needs conditions or an exit time");
      ctl->add_transition(std::move(tr));
    }
  }
  // As with clips, a single problem anywhere withholds the whole controller, so callers never see
  // one with -1 left by a failed lookup.
  if (r.count) return nullptr;
  return ctl;
}

// The clip lookup is called during the read, once for each clip name met, so it must be ready to
// answer before this is called.
std::shared_ptr<AnimatorController> load_controller_file(const std::string& path, std::string name,
                                                         const ClipLookup& clips,
                                                         std::vector<DataError>& errors) {
  Json j;
  if (!read_json_file(path, j, errors)) return nullptr;
  return read_controller_json(j, std::move(name), path, clips, errors);
}

}  // namespace eng
