// JSON reading and writing of reflected fields. The reader walks a component's field list against
// one JSON object, marking the keys it takes so that whatever is left over can be reported as an
// unknown field (with the closest field name as a hint); the writer walks the same list and emits
// the keys in the order they are listed.
#include "engine/data/json_fields.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace eng {

// --- errors and paths -------------------------------------------------------------------------

std::string to_string(const DataError& e) {
  // An empty path means the error concerns the file as a whole. Otherwise the path follows the
  // file name after a colon, and since json_path_key and json_path_index start theirs with a
  // slash, the result looks like "a.json:/items/2: message".
  if (e.json_path.empty()) return e.file + ": " + e.message;
  return e.file + ":" + e.json_path + ": " + e.message;
}

// Builds one step of a JSON Pointer, in which "~" and "/" must be escaped. A single pass over the
// key keeps the "~" of an escape from being escaped again: "a/b~c" becomes "/a~1b~0c".
std::string json_path_key(std::string_view key) {
  std::string out = "/";
  for (char ch : key) {
    if (ch == '~')
      out += "~0";
    else if (ch == '/')
      out += "~1";
    else
      out += ch;
  }
  return out;
}

std::string json_path_index(size_t index) { return "/" + std::to_string(index); }

// The count goes up even when no error list is attached, so a caller that wants no messages can
// still tell that reading failed. Nothing is thrown, and the reader goes on with the next field.
void JsonReadContext::error(std::string json_path, std::string message) {
  ++error_count;
  if (errors) errors->push_back({file, std::move(json_path), std::move(message)});
}

// The article is part of the text because callers append it directly after "got ".
const char* json_kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

// Scans the raw text before the parser sees it and returns the position of the first bracket
// beyond max_json_depth, or an empty string when the nesting fits. It is not a validator:
// mismatched brackets and unfinished strings pass through for the parser to report.
std::string json_too_deep(std::string_view text) {
  // Strings and comments need states of their own so that brackets inside them do not count as
  // nesting.
  enum class In { Value, String, LineComment, BlockComment } in = In::Value;
  int depth = 0;
  size_t line = 1, column = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
    switch (in) {
      case In::String:
        if (c == '\\') {
          // The escaped character cannot end the string; a line break there is an error the
          // parser reports, so it still counts as one here.
          if (i + 1 < text.size() && text[i + 1] != '\n') {
            ++i;
            ++column;
          }
        } else if (c == '"') {
          in = In::Value;
        }
        break;
      case In::LineComment:
        if (c == '\n') in = In::Value;
        break;
      case In::BlockComment:
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          in = In::Value;
          ++i;
          ++column;
        }
        break;
      case In::Value:
        if (c == '"') {
          in = In::String;
        } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
          in = text[i + 1] == '/' ? In::LineComment : In::BlockComment;
          ++i;
          ++column;
        } else if (c == '[' || c == '{') {
          // The increment comes before the comparison, so exactly max_json_depth open levels are
          // accepted and the next opening bracket is the one reported.
          if (++depth > max_json_depth) return fmt::format("line {}, column {}", line, column);
        } else if ((c == ']' || c == '}') && depth > 0) {
          // Stray closing brackets are ignored at depth zero. A negative depth would let later
          // text nest deeper than the limit without being noticed.
          --depth;
        }
        break;
    }
  }
  return {};
}

bool parse_json_text(std::string_view text, Json& out, std::string& error) {
  // The depth check has to come first, so that text nested too deeply never reaches the parser.
  if (std::string where = json_too_deep(text); !where.empty()) {
    error = fmt::format("nested deeper than {} levels of arrays and objects at {}", max_json_depth,
                        where);
    return false;
  }
  try {
    // The arguments after the text range mean no callback, throw on error, and ignore comments. A
    // throw happens before the assignment, so `out` keeps its old value on failure.
    out = Json::parse(text.begin(), text.end(), nullptr, true, true);
  } catch (const Json::exception& e) {
    std::string msg = e.what();
    // Drop the library's "[json.exception.parse_error.101] " prefix; keep line and column.
    if (size_t close = msg.find("] ");
        msg.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      msg = msg.substr(close + 2);
    error = "not valid JSON: " + msg;
    return false;
  }
  return true;
}

// For callers that need a yes or no without a reason: the parser's message is dropped. The text is
// parsed into a local first, so `out` changes only if the root turns out to be an object.
bool parse_json_object(std::string_view text, Json& out) {
  if (text.empty()) return false;
  Json j;
  std::string error;
  if (!parse_json_text(text, j, error) || !j.is_object()) return false;
  out = std::move(j);
  return true;
}

namespace {

// Always returns false, so a converter can set its message and leave in one statement: return
// fail(error, ...).
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

bool expected(std::string& error, const char* what, const Json& got) {
  return fail(error, std::string("expected ") + what + ", got " + json_kind(got));
}

// Floats that JSON cannot hold travel as these strings.
bool non_finite_from_text(const Json& j, double& v) {
  if (!j.is_string()) return false;
  // The match is exact and case-sensitive. Any other string leaves `v` alone and returns false, so
  // the caller reports it as a wrong kind of value.
  const auto& s = j.get_ref<const std::string&>();
  if (s == "inf")
    v = INFINITY;
  else if (s == "-inf")
    v = -INFINITY;
  else if (s == "nan")
    v = NAN;
  else
    return false;
  return true;
}

// For messages, not for data: {:g} keeps six significant digits, so a limit of 1000000 shows as
// 1e+06.
std::string number_text(double v) {
  return std::isfinite(v) ? fmt::format("{:g}", v) : format_double(v);
}

bool read_number(const Json& j, double& v, std::string& error) {
  if (j.is_number()) {
    v = j.get<double>();
    return true;
  }
  if (non_finite_from_text(j, v)) return true;
  return expected(error, "a number", j);
}

bool read_float(const Json& j, float& v, std::string& error) {
  double d = 0.0;
  if (!read_number(j, d, error)) return false;
  v = static_cast<float>(d);
  return true;
}

std::string key_list(std::initializer_list<const char*> keys) {
  std::string out;
  for (const char* k : keys) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  return out;
}

// An object of float components such as {"x":1,"y":2,"z":3}. Keys after `required` are optional
// and keep what `out` holds.
bool read_components(const Json& j, std::initializer_list<const char*> keys, size_t required,
                     float* out, std::string& error) {
  const std::string shape = "an object {" + key_list(keys) + "}";
  if (!j.is_object()) return expected(error, shape.c_str(), j);
  // Unknown keys are looked for before missing ones, so {"X":1,"y":2} is reported as having an
  // unknown key 'X' instead of lacking 'x'.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
      return fail(error, "unknown key '" + it.key() + "' in " + shape);
  }
  // Values collect in a copy, so a bad third component does not leave the first two already
  // changed. The array sets the bounds for `keys`: two to four names. `out` is read past its
  // second float only when there are keys for it, because it may point at a vec2. The vector
  // converters pass the address of x, which relies on the components lying next to each other in
  // key order.
  float tmp[4] = {out[0], out[1], keys.size() > 2 ? out[2] : 0.0f, keys.size() > 3 ? out[3] : 0.0f};
  size_t i = 0;
  for (const char* k : keys) {
    auto it = j.find(k);
    if (it == j.end()) {
      if (i < required) return fail(error, "missing '" + std::string(k) + "' in " + shape);
    } else {
      std::string inner;
      if (!read_float(*it, tmp[i], inner)) return fail(error, "'" + std::string(k) + "': " + inner);
    }
    ++i;
  }
  // Reached when all the keys present were read; optional keys left out copy back the value that
  // was there before.
  std::copy(tmp, tmp + keys.size(), out);
  return true;
}

// A list of fixed-length number tuples: curve keys and gradient keys.
bool read_tuples(const Json& j, std::initializer_list<size_t> lengths, const char* shape,
                 std::vector<std::vector<float>>& out, std::string& error) {
  if (!j.is_array()) return expected(error, shape, j);
  // A failure part way through leaves the entries read so far in `out`, so callers pass scratch
  // lists and build the real value after success.
  out.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    // Each entry is checked on its own against the allowed lengths, so a curve may mix keys of two
    // and four numbers.
    const bool length_ok =
        k.is_array() && std::find(lengths.begin(), lengths.end(), k.size()) != lengths.end();
    if (!length_ok)
      return fail(error,
                  "entry " + std::to_string(i) + ": expected " + shape + ", got " + json_kind(k));
    std::vector<float> nums(k.size());
    for (size_t n = 0; n < k.size(); ++n) {
      std::string inner;
      if (!read_float(k[n], nums[n], inner))
        return fail(error, "entry " + std::to_string(i) + ": " + inner);
    }
    out.push_back(std::move(nums));
  }
  return true;
}

// Going through value_to_json gives list entries the same short float text and the same strings
// for infinity and NaN as single fields.
Json float_array(std::initializer_list<float> values) {
  Json a = Json::array();
  for (float f : values) a.push_back(value_to_json(f));
  return a;
}

}  // namespace

// --- single values ------------------------------------------------------------------------------

bool json_numbers_within(const Json& j, double limit, std::string& error) {
  // Checks a value of any shape before it is converted. Arrays and objects are walked recursively,
  // with each level putting its index or key in front of the message, as in "[1]: [0]: expected a
  // finite number, got ...".
  double v = 0.0;
  if (j.is_number()) {
    v = j.get<double>();
  } else if (!non_finite_from_text(j, v)) {
    if (j.is_array()) {
      for (size_t i = 0; i < j.size(); ++i)
        if (std::string inner; !json_numbers_within(j[i], limit, inner))
          return fail(error, "[" + std::to_string(i) + "]: " + inner);
    } else if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it)
        if (std::string inner; !json_numbers_within(*it, limit, inner))
          return fail(error, "'" + it.key() + "': " + inner);
    }
    // Booleans, null and ordinary strings pass, as do containers whose contents passed. Whether
    // the kind fits the field is for json_to_value to decide.
    return true;
  }
  if (!std::isfinite(v)) return fail(error, "expected a finite number, got " + number_text(v));
  // The limit itself is allowed: with a limit of 10, both 10 and -10 pass.
  if (std::fabs(v) > limit)
    return fail(error, "expected a number from " + number_text(-limit) + " to " +
                           number_text(limit) + ", got " + number_text(v));
  return true;
}

bool json_to_value(const Json& j, bool& v, std::string& error) {
  if (!j.is_boolean()) return expected(error, "true or false", j);
  v = j.get<bool>();
  return true;
}

bool json_to_value(const Json& j, int& v, std::string& error) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Unsigned values are compared as uint64_t. Read as int64_t, the largest 64-bit value would
    // turn into -1 and slip through the range test.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                               : (j.get<int64_t>() > INT_MAX || j.get<int64_t>() < INT_MIN))
      return fail(error, "expected an integer, got " + j.dump() + " (out of range)");
    v = j.get<int>();
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Whole numbers written as floats are accepted: 3.0 reads as 3, while 3.5 is an error.
    if (std::floor(d) != d) return fail(error, "expected an integer, got " + j.dump());
    // The range test must precede the cast, because converting a double outside the range of int
    // is undefined behaviour. A value such as 1e300 is whole and gets past the test above.
    if (d > INT_MAX || d < INT_MIN)
      return fail(error, "expected an integer, got " + j.dump() + " (out of range)");
    v = static_cast<int>(d);
    return true;
  }
  return expected(error, "an integer", j);
}

bool json_to_value(const Json& j, float& v, std::string& error) { return read_float(j, v, error); }

bool json_to_value(const Json& j, double& v, std::string& error) {
  return read_number(j, v, error);
}

bool json_to_value(const Json& j, std::string& v, std::string& error) {
  if (!j.is_string()) return expected(error, "a string", j);
  v = j.get<std::string>();
  return true;
}

bool json_to_value(const Json& j, vec2& v, std::string& error) {
  return read_components(j, {"x", "y"}, 2, &v.x, error);
}

bool json_to_value(const Json& j, vec3& v, std::string& error) {
  return read_components(j, {"x", "y", "z"}, 3, &v.x, error);
}

bool json_to_value(const Json& j, vec4& v, std::string& error) {
  return read_components(j, {"x", "y", "z", "w"}, 4, &v.x, error);
}

bool json_to_value(const Json& j, quat& v, std::string& error) {
  // A rotation is stored as three Euler angles, not as its four components, so a "w" key is
  // rejected as unknown. All three angles are required.
  vec3 deg(0.0f);
  if (!read_components(j, {"x", "y", "z"}, 3, &deg.x, error)) return false;
  v = from_euler(deg);
  return true;
}

bool json_to_value(const Json& j, Color& v, std::string& error) {
  // Alpha starts at 1 and is the one optional key. {"r":1,"g":0.5,"b":0} gives an opaque colour
  // whatever alpha the field had before.
  float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!read_components(j, {"r", "g", "b", "a"}, 3, c, error)) return false;
  v = Color(c[0], c[1], c[2], c[3]);
  return true;
}

bool json_to_value(const Json& j, Curve& v, std::string& error) {
  std::vector<std::vector<float>> keys;
  if (!read_tuples(j, {2, 4}, "a list of [time, value, inTangent, outTangent]", keys, error))
    return false;
  std::vector<Keyframe> frames;
  frames.reserve(keys.size());
  // A key of two numbers gets flat tangents: [0.5, 2] becomes time 0.5, value 2, and zero for both
  // tangents.
  for (auto& k : keys)
    frames.push_back({k[0], k[1], k.size() > 2 ? k[2] : 0.0f, k.size() > 3 ? k[3] : 0.0f});
  v = Curve(std::move(frames));
  return true;
}

bool json_to_value(const Json& j, Gradient& v, std::string& error) {
  const char* shape = "an object {colors: [[t,r,g,b],...], alphas: [[t,a],...]}";
  if (!j.is_object()) return expected(error, shape, j);
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "colors" && it.key() != "alphas")
      return fail(error, "unknown key '" + it.key() + "' in " + shape);
  // Either list may be left out and then counts as empty. The gradient is replaced as a whole, so
  // a file that gives just "colors" does not keep the field's earlier alpha keys.
  std::vector<std::vector<float>> cs, as;
  std::string inner;
  if (auto it = j.find("colors");
      it != j.end() && !read_tuples(*it, {4}, "[t, r, g, b]", cs, inner))
    return fail(error, "colors: " + inner);
  if (auto it = j.find("alphas"); it != j.end() && !read_tuples(*it, {2}, "[t, a]", as, inner))
    return fail(error, "alphas: " + inner);
  std::vector<ColorKey> colors;
  std::vector<AlphaKey> alphas;
  // The file puts the time first, while the key types take it last: [0.5, 1, 0, 0] is red at time
  // 0.5. Colour keys get alpha 1 because transparency has its own list.
  for (auto& k : cs) colors.push_back({Color(k[1], k[2], k[3], 1.0f), k[0]});
  for (auto& k : as) alphas.push_back({k[1], k[0]});
  v = Gradient(std::move(colors), std::move(alphas));
  return true;
}

Json value_to_json(bool v) { return Json(v); }
Json value_to_json(int v) { return Json(v); }

Json value_to_json(float v) {
  if (!std::isfinite(v)) return Json(format_float(v));
  // Parsed back from text such as "-0", the value would become the integer 0 and lose its sign, so
  // negative zero is stored directly as a double.
  if (v == 0.0f && std::signbit(v)) return Json(-0.0);
  // The shortest text that reads back to this float, held as the double it spells, so the file
  // says 0.1 where the float's exact double value would print as 0.10000000149011612.
  return Json::parse(format_float(v));
}

Json value_to_json(double v) {
  if (!std::isfinite(v)) return Json(format_double(v));
  return Json(v);
}

Json value_to_json(const std::string& v) { return Json(v); }

Json value_to_json(const vec2& v) {
  Json j = Json::object();
  j["x"] = value_to_json(v.x);
  j["y"] = value_to_json(v.y);
  return j;
}

Json value_to_json(const vec3& v) {
  Json j = Json::object();
  j["x"] = value_to_json(v.x);
  j["y"] = value_to_json(v.y);
  j["z"] = value_to_json(v.z);
  return j;
}

Json value_to_json(const vec4& v) {
  Json j = Json::object();
  j["x"] = value_to_json(v.x);
  j["y"] = value_to_json(v.y);
  j["z"] = value_to_json(v.z);
  j["w"] = value_to_json(v.w);
  return j;
}

// Must stay in step with the quat reader, which takes an object of three angles.
Json value_to_json(const quat& v) { return value_to_json(euler_angles(v)); }

Json value_to_json(const Color& v) {
  Json j = Json::object();
  j["r"] = value_to_json(v.r);
  j["g"] = value_to_json(v.g);
  j["b"] = value_to_json(v.b);
  j["a"] = value_to_json(v.a);
  return j;
}

Json value_to_json(const Curve& v) {
  Json a = Json::array();
  // Writes all four numbers even when the tangents are zero; the two-number form is accepted on
  // reading but not produced here.
  for (const Keyframe& k : v.keys())
    a.push_back(float_array({k.time, k.value, k.in_tangent, k.out_tangent}));
  return a;
}

Json value_to_json(const Gradient& v) {
  Json j = Json::object();
  Json colors = Json::array();
  for (const ColorKey& k : v.color_keys())
    colors.push_back(float_array({k.time, k.color.r, k.color.g, k.color.b}));
  Json alphas = Json::array();
  for (const AlphaKey& k : v.alpha_keys()) alphas.push_back(float_array({k.time, k.alpha}));
  j["colors"] = std::move(colors);
  j["alphas"] = std::move(alphas);
  return j;
}

// --- the reader
// -------------------------------------------------------------------------------------

namespace {

// Edits between two names, a swap of neighbours counting as one: typos in field names are mostly
// one wrong, missing, extra or swapped letter.
size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] holds the number of edits that turn the first i letters of `a` into the first j
  // letters of `b`. The first column and row are the cases where one side is empty: delete
  // everything, or insert everything.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      // The cheapest of dropping a letter, adding one, or pairing the last two letters, which is
      // free when they match.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // When the last two letters are the same pair in reverse order, one swap may replace two
      // edits: "psoition" is 1 away from "position" instead of 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

class JsonFieldReader final : public FieldVisitor {
 public:
  explicit JsonFieldReader(JsonReadContext& ctx) : ctx_(ctx) {}

  void read_object(const FieldList& list, const Json& obj, const std::string& path,
                   const std::string& owner, std::initializer_list<std::string_view> reserved) {
    // The field list is not run at all here, so a wrong kind of value gives one error instead of
    // one per key or field.
    if (!obj.is_object()) {
      ctx_.error(path, std::string("expected an object of fields, got ") + json_kind(obj));
      return;
    }
    // The order matters: the scope must be on the stack before the list runs, since each visit
    // looks up its key in the top scope, and leftovers can be judged only after all the fields
    // have been visited.
    push_object(obj, path, owner);
    list(*this);
    pop_object(reserved);
  }

  void visit(const char* name, bool& v) override { scalar(name, v); }
  void visit(const char* name, int& v) override { scalar(name, v); }
  void visit(const char* name, float& v) override { scalar(name, v); }
  void visit(const char* name, double& v) override { scalar(name, v); }
  void visit(const char* name, std::string& v) override { scalar(name, v); }
  void visit(const char* name, vec2& v) override { scalar(name, v); }
  void visit(const char* name, vec3& v) override { scalar(name, v); }
  void visit(const char* name, vec4& v) override { scalar(name, v); }
  void visit(const char* name, quat& v) override { scalar(name, v); }
  void visit(const char* name, Color& v) override { scalar(name, v); }
  void visit(const char* name, Curve& v) override { scalar(name, v); }
  void visit(const char* name, Gradient& v) override { scalar(name, v); }

  void visit_enum(const char* name, int& v, const EnumNameList& names) override {
    std::string path;
    const Json* j = take(name, path);
    if (!j) return;
    auto listed = [&] {
      std::string out;
      for (auto& [n, val] : names) out += (out.empty() ? "" : ", ") + std::string(n);
      return out;
    };
    if (j->is_string()) {
      // An enum without a name list can be read only from a number.
      if (names.empty()) {
        ctx_.error(path, std::string("expected a number, got a string"));
        return;
      }
      const auto& s = j->get_ref<const std::string&>();
      for (auto& [n, val] : names)
        if (s == n) {
          v = val;
          return;
        }
      ctx_.error(path, "unknown enum name '" + s + "' (expected one of: " + listed() + ")");
      return;
    }
    int number = 0;
    std::string error;
    // Goes through the int converter, so a whole float such as 2.0 works too. With names present,
    // its message is replaced by the list of accepted names.
    if (!json_to_value(*j, number, error)) {
      ctx_.error(path, names.empty() ? error
                                     : std::string("expected one of: ") + listed() + ", got " +
                                           json_kind(*j));
      return;
    }
    // With a name list, a number must be one of the listed values; without one, any int is
    // accepted.
    if (!names.empty() && std::none_of(names.begin(), names.end(),
                                       [&](const auto& p) { return p.second == number; })) {
      ctx_.error(path, "unknown enum value " + std::to_string(number) +
                           " (expected one of: " + listed() + ")");
      return;
    }
    v = number;
  }

  void visit_ref(const char* name, RefAccess& r) override {
    std::string path;
    const Json* j = take(name, path);
    if (!j) return;
    // Null clears the reference, whereas a key left out of the file leaves it as it was. Null also
    // works without a resolver, which is needed only for strings.
    if (j->is_null()) {
      r.clear();
      return;
    }
    if (!j->is_string()) {
      ctx_.error(path, std::string("expected a reference string or null, got ") + json_kind(*j));
      return;
    }
    std::string error;
    if (!ctx_.refs) {
      ctx_.error(path, "references cannot be resolved here");
      return;
    }
    if (!ctx_.refs->read(j->get<std::string>(), r, error)) ctx_.error(path, error);
  }

  void visit_array(const char* name, ArrayAccess& a) override {
    std::string path;
    const Json* j = take(name, path);
    if (!j) return;
    if (!j->is_array()) {
      ctx_.error(path, std::string("expected an array, got ") + json_kind(*j));
      return;
    }
    // Sized before the loop so that each index exists when its element is read. An element that
    // fails to read reports an error but still keeps its place in the array.
    a.resize(j->size());
    const Scope& outer = scopes_.back();
    // Copied out before the loop because push_back may move the scopes and leave `outer` dangling.
    // An array field "waves" on "Spawner" gives the owner "Spawner.waves"; an array nested
    // directly in another adds no further name.
    const std::string owner = outer.element ? outer.owner : outer.owner + "." + name;
    for (size_t i = 0; i < j->size(); ++i) {
      // The scope carries a value instead of an object, so the element's visit gets this value
      // whatever name it passes.
      scopes_.push_back({nullptr, &(*j)[i], path + json_path_index(i), owner, {}, {}});
      a.element(i, *this);
      // Popped directly, not through pop_object: an element scope has no keys to check, and its
      // object pointer is null.
      scopes_.pop_back();
    }
  }

  void visit_record(const char* name, RecordAccess& r) override {
    std::string path;
    const Json* j = take(name, path);
    if (!j) return;
    if (!j->is_object()) {
      ctx_.error(path, std::string("expected an object, got ") + json_kind(*j));
      return;
    }
    const Scope& outer = scopes_.back();
    push_object(*j, path, outer.element ? outer.owner : outer.owner + "." + name);
    r.fields(*this);
    // Reserved keys apply to the outermost object alone; inside a record, each key must match a
    // field.
    pop_object({});
  }

 private:
  // Where the next visit finds its value. Exactly one of the two pointers is set. Both point into
  // the caller's JSON, which must stay in place and unchanged until reading ends.
  struct Scope {
    const Json* object;   // the object whose keys name the fields, or
    const Json* element;  // the value of the one unnamed field (an array element)
    std::string path;
    std::string owner;
    std::vector<char> used;          // per key of object
    std::vector<const char*> names;  // fields visited, for hints
  };

  void push_object(const Json& obj, const std::string& path, const std::string& owner) {
    scopes_.push_back({&obj, nullptr, path, owner, std::vector<char>(obj.size(), 0), {}});
  }

  void pop_object(std::initializer_list<std::string_view> reserved) {
    Scope& s = scopes_.back();
    size_t i = 0;
    // The index i follows the object's own key order, the same order take() uses when it marks a
    // key as used.
    for (auto it = s.object->begin(); it != s.object->end(); ++it, ++i) {
      if (s.used[i]) continue;
      const std::string& key = it.key();
      if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
      std::string msg = "unknown field '" + key + "' on " + s.owner;
      const char* best = nullptr;
      // Starting at 3 with a strict comparison allows hints of at most two edits, so unrelated
      // names are not suggested. On a tie, the field visited first wins.
      size_t best_d = 3;
      for (const char* n : s.names)
        if (size_t d = edit_distance(key, n); d < best_d) {
          best_d = d;
          best = n;
        }
      if (best) msg += std::string(" (did you mean '") + best + "'?)";
      ctx_.error(s.path + json_path_key(key), msg);
    }
    scopes_.pop_back();
  }

  // The JSON value for this field, or null when the file leaves it out.
  const Json* take(const char* name, std::string& path) {
    Scope& s = scopes_.back();
    if (s.element) {
      path = s.path;
      return s.element;
    }
    // Recorded even when the key is absent: the field a mistyped key was meant for is usually one
    // that appears to be missing.
    s.names.push_back(name);
    const auto& map = s.object->get_ref<const Json::object_t&>();
    auto it = map.find(name);
    // A missing key is not an error. The visits return on null, and the field keeps the value it
    // had.
    if (it == map.end()) return nullptr;
    // The distance from the start of the map is the key's position, which needs random-access
    // iterators from the object type.
    s.used[static_cast<size_t>(it - map.begin())] = 1;
    path = s.path + json_path_key(name);
    return &it->second;
  }

  template <class T>
  void scalar(const char* name, T& v) {
    std::string path;
    const Json* j = take(name, path);
    if (!j) return;
    std::string error;
    // Bools hold no number, and a string field may legitimately contain the text "inf", which the
    // limit check would reject. A limit of zero or less turns the check off. Curves, gradients and
    // vectors are checked down to each number.
    if constexpr (!std::is_same_v<T, bool> && !std::is_same_v<T, std::string>) {
      if (ctx_.number_limit > 0.0 && !json_numbers_within(*j, ctx_.number_limit, error)) {
        ctx_.error(path, error);
        return;
      }
    }
    // The converters know nothing of paths, so the path is attached here. On failure they leave
    // `v` unchanged.
    if (!json_to_value(*j, v, error)) ctx_.error(path, error);
  }

  JsonReadContext& ctx_;
  std::vector<Scope> scopes_;
};

// --- the writer
// -------------------------------------------------------------------------------------

class JsonFieldWriter final : public FieldVisitor {
 public:
  // The stack holds the containers still being filled, with the root at the bottom. It points into
  // the caller's document, so `root` must outlive the writer.
  JsonFieldWriter(Json& root, const RefResolver* refs) : refs_(refs) { stack_.push_back(&root); }

  void visit(const char* name, bool& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, int& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, float& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, double& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, std::string& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, vec2& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, vec3& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, vec4& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, quat& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, Color& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, Curve& v) override { put(name, value_to_json(v)); }
  void visit(const char* name, Gradient& v) override { put(name, value_to_json(v)); }

  void visit_enum(const char* name, int& v, const EnumNameList& names) override {
    // If several names share a value, the first one listed is written. A value without a name goes
    // out as a plain number, which is also what happens when the list is empty.
    for (auto& [n, val] : names)
      if (val == v) {
        put(name, Json(n));
        return;
      }
    put(name, Json(v));
  }

  void visit_ref(const char* name, RefAccess& r) override {
    std::optional<std::string> text;
    // Null is written when the reference is empty, when there is no resolver, or when the resolver
    // returns no text. The key itself is still written.
    if (refs_ && (r.object() || r.component())) text = refs_->write(r);
    put(name, text ? Json(*text) : Json(nullptr));
  }

  void visit_array(const char* name, ArrayAccess& a) override {
    // The empty array goes into its parent first and is then filled in place. The pointer on the
    // stack stays valid because nothing is added to the parent until this array is popped.
    Json& arr = put(name, Json::array());
    stack_.push_back(&arr);
    for (size_t i = 0; i < a.size(); ++i) a.element(i, *this);
    stack_.pop_back();
  }

  void visit_record(const char* name, RecordAccess& r) override {
    Json& obj = put(name, Json::object());
    stack_.push_back(&obj);
    r.fields(*this);
    stack_.pop_back();
  }

 private:
  Json& put(const char* name, Json v) {
    Json& top = *stack_.back();
    // Inside an array the name is ignored and the value appended; inside an object it becomes the
    // key. The returned reference is good until the same container grows again.
    if (top.is_array()) {
      top.push_back(std::move(v));
      return top.back();
    }
    Json& slot = top[name];
    slot = std::move(v);
    return slot;
  }

  const RefResolver* refs_;
  std::vector<Json*> stack_;
};

}  // namespace

void read_fields(const FieldList& list, const Json& obj, const std::string& json_path,
                 const std::string& owner, JsonReadContext& ctx,
                 std::initializer_list<std::string_view> reserved) {
  // Errors collect in `ctx` and nothing is rolled back: fields that read correctly are set even if
  // others in the same object fail.
  JsonFieldReader reader(ctx);
  reader.read_object(list, obj, json_path, owner, reserved);
}

void read_fields(Component& c, const Json& obj, const std::string& json_path, JsonReadContext& ctx,
                 std::initializer_list<std::string_view> reserved) {
  // The component's type name becomes the owner in messages, as in "unknown field 'x' on" followed
  // by the type.
  read_fields([&](FieldVisitor& v) { c.fields(v); }, obj, json_path, c.type_name(), ctx, reserved);
}

Json write_fields(const FieldList& list, const RefResolver* refs) {
  Json root = Json::object();
  JsonFieldWriter writer(root, refs);
  list(writer);
  return root;
}

Json write_fields(Component& c, const RefResolver* refs) {
  // The component is not const because fields() hands mutable references to any visitor, reader or
  // writer alike; the writer assigns to none of them.
  return write_fields([&](FieldVisitor& v) { c.fields(v); }, refs);
}

}  // namespace eng
