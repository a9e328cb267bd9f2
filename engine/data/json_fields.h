// Component and record fields to and from JSON. The loaders of templates and scenes read component
// fields through read_fields; the developer tools keep their records as JSON texts through
// to_json_text / from_json_text; other rooms reading their own files (tracks, say) use the value
// converters below so a vector or a curve is written the same way everywhere.
//
// Keys are the field names, in declaration order when written. Vectors are {"x","y","z"} (vec2
// without "z", vec4 with "w"), colours {"r","g","b","a"} (a may be left out and means 1),
// rotations Euler degrees {"x","y","z"}, curves lists of [time, value, inTangent, outTangent],
// gradients {"colors": [[t,r,g,b],...], "alphas": [[t,a],...]}, enums a name (or a number when
// the enum has no names), arrays arrays, records objects, references strings (see RefResolver).
// Floats that are not finite are written as the strings "inf", "-inf" and "nan".
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/data_error.h"
#include "engine/data/fields.h"

namespace eng {

// Ordered, so that written files keep declaration order and errors follow file order.
using Json = nlohmann::ordered_json;

// Turns reference strings into targets and back. The object file format's resolver (FileRefs in
// templates.h) knows "#path", "#path:Type" and "tpl:name".
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Points r at what text names. On failure leaves r alone and says what was expected.
  virtual bool read(const std::string& text, RefAccess& r, std::string& error) = 0;
  // The text naming r's current target; empty when this resolver has no name for it (the field
  // is then written as null).
  virtual std::optional<std::string> write(const RefAccess& r) const = 0;
};

// Where read errors go and how references are resolved while reading one file.
struct JsonReadContext {
  std::string file;
  std::vector<DataError>* errors = nullptr;  // null: errors are only counted
  RefResolver* refs = nullptr;               // null: any reference string is an error
  // Above zero: every number read into a field (an int, a float, each number of a vector, colour,
  // curve or gradient) must be finite and at most this in magnitude, or the field is an error.
  double number_limit = 0.0;
  size_t error_count = 0;

  void error(std::string json_path, std::string message);
};

using FieldList = std::function<void(FieldVisitor&)>;

// Fills the fields that `list` visits from obj, which must be a JSON object. Missing keys keep the
// fields' current values; a key that no field takes is an error unless it is in `reserved`.
// `owner` names the type in messages ("unknown field 'maxSpeeed' on PersScript").
void read_fields(const FieldList& list, const Json& obj, const std::string& json_path,
                 const std::string& owner, JsonReadContext& ctx,
                 std::initializer_list<std::string_view> reserved = {});
void read_fields(Component& c, const Json& obj, const std::string& json_path, JsonReadContext& ctx,
                 std::initializer_list<std::string_view> reserved = {});

// One JSON object of the fields `list` visits, in visiting order. References are written through
// refs, or as null without one.
Json write_fields(const FieldList& list, const RefResolver* refs = nullptr);
Json write_fields(Component& c, const RefResolver* refs = nullptr);

// --- single values --------------------------------------------------------------------------
// Each reader returns false with a message ("expected a number, got a string") and leaves v alone.
bool json_to_value(const Json& j, bool& v, std::string& error);
bool json_to_value(const Json& j, int& v, std::string& error);
bool json_to_value(const Json& j, float& v, std::string& error);
bool json_to_value(const Json& j, double& v, std::string& error);
bool json_to_value(const Json& j, std::string& v, std::string& error);
bool json_to_value(const Json& j, vec2& v, std::string& error);
bool json_to_value(const Json& j, vec3& v, std::string& error);
bool json_to_value(const Json& j, vec4& v, std::string& error);
bool json_to_value(const Json& j, quat& v, std::string& error);
bool json_to_value(const Json& j, Color& v, std::string& error);
bool json_to_value(const Json& j, Curve& v, std::string& error);
bool json_to_value(const Json& j, Gradient& v, std::string& error);

Json value_to_json(bool v);
Json value_to_json(int v);
// Floats are written in their shortest round-trip form (0.1f as 0.1, not 0.10000000149).
Json value_to_json(float v);
Json value_to_json(double v);
Json value_to_json(const std::string& v);
Json value_to_json(const vec2& v);
Json value_to_json(const vec3& v);
Json value_to_json(const vec4& v);
Json value_to_json(const quat& v);
Json value_to_json(const Color& v);
Json value_to_json(const Curve& v);
Json value_to_json(const Gradient& v);

// "a string", "a number", "an object"... for messages.
const char* json_kind(const Json& j);

// False with the reason when j is a number (or one of the strings "nan", "inf" and "-inf" that
// stand for floats), or holds one in its arrays and objects, that is not finite or is larger
// than limit in magnitude: "'x': expected a finite number, got nan".
bool json_numbers_within(const Json& j, double limit, std::string& error);

// --- records as JSON texts ------------------------------------------------------------------

template <class R>
std::string to_json_text(R& record) {
  return write_fields([&](FieldVisitor& v) { record.fields(v); }).dump();
}

// Arrays and objects nested deeper than this are refused before a document is parsed: copying,
// comparing and writing a document recurse once per level, so a file nested a hundred thousand
// deep would run out of stack. Content files stay within a few dozen levels.
inline constexpr int max_json_depth = 256;

// The place where text first opens an array or object deeper than max_json_depth, as "line L,
// column C" (both from 1, columns in bytes), or empty when it stays within it. Strings and
// comments are skipped; the text need not be valid JSON.
std::string json_too_deep(std::string_view text);

// Parses text (comments allowed) as one JSON document: false with the reason, naming the line and
// column, when it nests deeper than max_json_depth or is not valid JSON.
bool parse_json_text(std::string_view text, Json& out, std::string& error);

// Parses text (comments allowed) into out; false when it is empty, not JSON, nested deeper than
// max_json_depth or not an object.
bool parse_json_object(std::string_view text, Json& out);

// Resets the record to R{} (every field zero for a record without member initialisers), then reads
// text into it. Returns false, leaving R{}, when the text is empty, does not parse or is not a JSON
// object. Field problems (an unknown key from an older build, a wrong value type) skip that field
// and are listed in errors if given; the rest is still read.
template <class R>
bool from_json_text(R& record, std::string_view text, std::vector<DataError>* errors = nullptr) {
  record = R{};
  Json j;
  if (!parse_json_object(text, j)) return false;
  JsonReadContext ctx;
  ctx.errors = errors;
  read_fields([&](FieldVisitor& v) { record.fields(v); }, j, "", "record", ctx);
  return true;
}

}  // namespace eng
