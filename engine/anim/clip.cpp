// Clip storage and the playhead arithmetic that both players share: which clip time a state time
// shows and which events a playhead passes between two state times.
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace eng {

namespace {

// Clip data is kept in two forms: the curves as they were added, each with its path and property
// text, and the tracks that players read, which hold plain pointers into those curves. Adding a
// curve checks its property text against the curves already there, then rebuilds the tracks, and
// copying a clip rebuilds them too, so the pointers stay within the clip. The playhead functions
// at the end keep no state: one maps a state time to a clip time, the other unrolls the cycles of
// a step to find the events met.
struct PropertyName {
  TransformChannel channel = TransformChannel::Position;
  int axis = -1;  // -1: a component field
  std::string component;
  std::string field;
};

// Gives -1 for an unknown letter. PropertyName uses the same value to mark a component field, so a
// caller has to turn it into an error before it gets that far.
int axis_of(std::string_view s, bool allow_w) {
  if (s == "x") return 0;
  if (s == "y") return 1;
  if (s == "z") return 2;
  if (allow_w && s == "w") return 3;
  return -1;
}

bool parse_property(std::string_view text, PropertyName& out, std::string& error) {
  const size_t dot = text.find('.');
  // Exactly one dot with text on both sides is accepted, so ".x", "position." and "a.b.c" all fail
  // here.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size() ||
      text.find('.', dot + 1) != std::string_view::npos) {
    error =
        "expected a property such as \"position.x\", \"rotation.y\" or \"ComponentType.field\", "
        "got \"" +
        std::string(text) + "\"";
    return false;
  }
  const std::string_view head = text.substr(0, dot);
  const std::string_view tail = text.substr(dot + 1);
  struct Word {
    const char* name;
    TransformChannel channel;
  };
  static const Word words[] = {{"position", TransformChannel::Position},
                               {"rotation", TransformChannel::Euler},
                               {"quaternion", TransformChannel::Quaternion},
                               {"scale", TransformChannel::Scale}};
  for (const Word& w : words) {
    if (head != w.name) continue;
    out.channel = w.channel;
    out.axis = axis_of(tail, w.channel == TransformChannel::Quaternion);
    // A head that matches a transform word never falls through to the component case: "position.w"
    // is an error, not field w of a component called position.
    if (out.axis < 0) {
      error = "unknown axis '" + std::string(tail) + "' of " + w.name +
              (w.channel == TransformChannel::Quaternion ? " (expected x, y, z or w)"
                                                         : " (expected x, y or z)");
      return false;
    }
    return true;
  }
  out.axis = -1;
  out.component = std::string(head);
  out.field = std::string(tail);
  return true;
}

// Needs a property with axis >= 0. Index 3 can only come with the quaternion channel, since
// parse_property accepts w nowhere else, and that keeps the three-entry arrays in bounds.
const Curve*& slot_of(TransformTrack& t, const PropertyName& p) {
  switch (p.channel) {
    case TransformChannel::Position: return t.position[p.axis];
    case TransformChannel::Euler: return t.euler[p.axis];
    case TransformChannel::Quaternion: return t.quaternion[p.axis];
    case TransformChannel::Scale: break;
  }
  return t.scale[p.axis];
}

}  // namespace

const char* wrap_mode_name(WrapMode mode) {
  switch (mode) {
    case WrapMode::Once: return "Once";
    case WrapMode::Loop: return "Loop";
    case WrapMode::PingPong: return "PingPong";
    case WrapMode::ClampForever: return "ClampForever";
  }
  return "Once";
}

// Compares against wrap_mode_name, so both directions share one spelling. The match is
// case-sensitive, and out is left untouched on failure.
bool parse_wrap_mode(std::string_view text, WrapMode& out) {
  for (WrapMode m : {WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
    if (text == wrap_mode_name(m)) {
      out = m;
      return true;
    }
  return false;
}

AnimationClip::AnimationClip(const AnimationClip& other) { *this = other; }

AnimationClip& AnimationClip::operator=(const AnimationClip& other) {
  // Without this check, clearing curves_ below would destroy the very curves about to be copied.
  if (this == &other) return *this;
  name_ = other.name_;
  length_ = other.length_;
  wrap_mode_ = other.wrap_mode_;
  curves_.clear();
  for (const auto& c : other.curves_) curves_.push_back(std::make_unique<StoredCurve>(*c));
  events_ = other.events_;
  revision_ = other.revision_ + 1;
  rebuild_tracks();
  return *this;
}

// Starts from 0, so an empty clip gives 0. With the last key at 1.5 and an event at 2, the result
// is 2; length_ itself is not changed.
float AnimationClip::content_length() const {
  float end = 0.0f;
  for (const auto& c : curves_) end = std::max(end, c->curve.end_time());
  for (const ClipEvent& e : events_) end = std::max(end, e.time);
  return end;
}

bool AnimationClip::add_curve(std::string_view path, std::string_view property, Curve curve,
                              std::string* error) {
  std::string why;
  PropertyName p;
  if (!parse_property(property, p, why)) {
    if (error) *error = why;
    return false;
  }
  // Both checks look only at curves on the same path and run before anything is stored, so a
  // refusal leaves the clip as it was.
  for (const auto& c : curves_) {
    if (c->path != path) continue;
    if (c->property == property) {
      why = "a second curve for " + std::string(property) + " of \"" + std::string(path) + "\"";
    } else if (p.axis >= 0) {
      PropertyName q;
      std::string ignored;
      parse_property(c->property, q, ignored);
      const bool mixed =
          q.axis >= 0 &&
          ((p.channel == TransformChannel::Euler && q.channel == TransformChannel::Quaternion) ||
           (p.channel == TransformChannel::Quaternion && q.channel == TransformChannel::Euler));
      if (mixed) why = "\"" + std::string(path) + "\" mixes rotation (Euler) and quaternion curves";
    }
    if (!why.empty()) {
      if (error) *error = why;
      return false;
    }
  }
  curves_.push_back(std::make_unique<StoredCurve>(
      StoredCurve{std::string(path), std::string(property), std::move(curve)}));
  ++revision_;
  rebuild_tracks();
  return true;
}

// Starts from nothing and groups transform curves by path: "position.x" and "rotation.y" of one
// bone fill two slots of a single track, while each component field gets its own. Parse errors can
// be ignored because add_curve stored only text that parsed. References to earlier tracks do not
// survive this call.
void AnimationClip::rebuild_tracks() {
  transforms_.clear();
  fields_.clear();
  for (const auto& c : curves_) {
    PropertyName p;
    std::string ignored;
    parse_property(c->property, p, ignored);
    if (p.axis < 0) {
      fields_.push_back({c->path, p.component, p.field, &c->curve});
      continue;
    }
    auto it = std::find_if(transforms_.begin(), transforms_.end(),
                           [&](const TransformTrack& t) { return t.path == c->path; });
    if (it == transforms_.end()) {
      transforms_.push_back({});
      transforms_.back().path = c->path;
      // The push_back may have moved the vector's storage, so the iterator is taken afresh.
      it = transforms_.end() - 1;
    }
    slot_of(*it, p) = &c->curve;
  }
}

void AnimationClip::add_event(ClipEvent e) {
  // upper_bound lands behind events of equal time: adding one at 2 to times 1, 2, 2, 3 puts it at
  // index 3.
  const auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                                   [](float t, const ClipEvent& x) { return t < x.time; });
  events_.insert(at, std::move(e));
}

float clip_time_at(float t, float length, PlayheadMode mode) {
  // Also true for a NaN length, and keeps a zero length away from the wrapping below.
  if (!(length > 0.0f)) return 0.0f;
  switch (mode) {
    case PlayheadMode::Loop: return wrap_time(t, length);
    case PlayheadMode::PingPong: return ping_pong(t, length);
    case PlayheadMode::Clamp: break;
  }
  return clamp(t, 0.0f, length);
}

void collect_events(const AnimationClip& clip, float from, float to, bool include_from,
                    PlayheadMode mode, std::vector<const ClipEvent*>& out, size_t limit) {
  const auto& events = clip.events();
  if (events.empty() || limit == 0) return;
  // A playhead that stands still passes nothing, unless it was just placed there.
  if (from == to && !include_from) return;
  const float length = clip.length();
  const bool forward = to >= from;
  const auto in_range = [&](float x) {
    if (forward) return (include_from ? x >= from : x > from) && x <= to;
    return (include_from ? x <= from : x < from) && x >= to;
  };

  struct Hit {
    float at;
    size_t order;
    const ClipEvent* event;
  };
  std::vector<Hit> hits;
  const auto add = [&](float at, size_t order, const ClipEvent* e) {
    if (hits.size() < limit * 2) hits.push_back({at, order, e});
  };

  // A clip of zero length takes the clamped branch whatever its mode, which avoids dividing by a
  // zero period.
  const bool cycles = mode != PlayheadMode::Clamp && length > 0.0f;
  for (size_t i = 0; i < events.size(); ++i) {
    const ClipEvent& e = events[i];
    if (!cycles) {
      if (e.time >= 0.0f && e.time <= length && in_range(e.time)) add(e.time, i, &e);
      continue;
    }
    // Within one cycle an event sits at its time, and a ping-pong playhead meets it again on the
    // way back.
    const float period = mode == PlayheadMode::PingPong ? 2.0f * length : length;
    // With length 2 and an event at 0.5, the ping-pong period is 4 and the spots are 0.5 and 3.5,
    // so the event is met at 0.5, 3.5, 4.5, 7.5 and so on.
    float spots[2] = {e.time, 2.0f * length - e.time};
    // At time 0 or at the full length the playhead turns round, so both spots would be the same
    // meeting and the event would fire twice.
    const int nspots = mode == PlayheadMode::PingPong && e.time > 0.0f && e.time < length ? 2 : 1;
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    for (int s = 0; s < nspots; ++s) {
      // The cycle range is one wider than needed at each end, and in_range makes the exact choice.
      // Looping over length 2 from 1.9 to 4.6 with an event at 0.5, k runs from -1 to 3 and gives
      // -1.5, 0.5, 2.5, 4.5 and 6.5, of which 2.5 and 4.5 are kept.
      const double first = std::floor((static_cast<double>(lo) - spots[s]) / period) - 1.0;
      const double last = std::floor((static_cast<double>(hi) - spots[s]) / period) + 1.0;
      for (double k = first; k <= last && hits.size() < limit * 2; k += 1.0) {
        const float at = static_cast<float>(spots[s] + k * period);
        if (in_range(at)) add(at, i, &e);
      }
    }
  }
  // Hits were gathered event by event, so they are put in the order the playhead meets them, which
  // is descending time when it moves backwards. Ties keep the clip's order in both directions.
  std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
    if (a.at != b.at) return forward ? a.at < b.at : a.at > b.at;
    return a.order < b.order;
  });
  const size_t n = std::min(hits.size(), limit);
  // Appends to out without clearing it. The pointers lead into the clip's own event list and last
  // only until that list changes.
  for (size_t i = 0; i < n; ++i) out.push_back(hits[i].event);
}

}  // namespace eng
