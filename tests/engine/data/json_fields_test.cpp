/*
 * Checks how lists of named fields become JSON and come back. One test fills a component with many
 * kinds of value, writes it, reads the text into a second component and compares the two. Others
 * feed small texts to read_fields and compare the reported file, path and message word for word,
 * with and without a number limit. The rest cover the nesting limit that is applied to a text
 * before it is parsed, and plain structs that go through to_json_text and from_json_text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/data/json_fields.h"
#include "engine/data/templates.h"
#include "test_types.h"

namespace eng::test {
namespace {

// A plain struct, not a component: listing its members in fields() is enough for the record
// functions. It has to stay an aggregate, because the tests build it with braces and rely on the
// order of its members.
struct Prefs {
  float volume;
  int level;
  vec3 spot;
  bool muted;
  std::vector<Color> swatches;
  void fields(FieldVisitor& v) {
    v.field("volume", volume);
    v.field("level", level);
    v.field("spot", spot);
    v.field("muted", muted);
    v.field("swatches", swatches);
  }
};

// Expects root to have a first child that has a first child of its own, with a Mover already on
// that grandchild. The caller must build the tree and add the Mover before this runs, since the
// references below are taken from it.
void fill(Kinds& k, Object* root) {
  Object* a = root->child(0);
  Object* b = a->child(0);
  k.flag = true;
  k.count = -4;
  // The same decimal as a float and as a double. Widened to double, 0.1f would print as
  // 0.10000000149011612, so the expected text "0.1" proves that floats are written in their own
  // precision.
  k.speed = 0.1f;
  k.precise = 0.1;
  k.label = "saw \"blade\"";
  k.size = {1, 2};
  k.offset = {1.5f, -2, 3};
  k.plane = {0, 1, 0, 4};
  k.turn = from_euler(10, 20, 30);
  k.tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
  // JSON has no number for infinity, so this tangent has to travel as the string "inf" and be read
  // back as a float.
  k.ramp = Curve({{0, 0, 0, 1}, {1, 5, INFINITY, 0}});
  // In code a key is value first, time second; in JSON the time leads. The alpha key {0.0f, 0.7f}
  // is therefore written as [0.7,0].
  k.fade = Gradient({{Color(1, 0, 0), 0.0f}, {Color(0, 0, 1), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 0.7f}});
  k.mode = Mode::Fly;
  k.plain = Plain::C;
  k.target = b;
  k.mover = b->get<Mover>();
  k.weights = {0.5f, 1e-7f};
  k.switches = {true, false};
  k.names = {"x", ""};
  // Covers the three shapes a reference can take in a list: an object below the root, the root
  // itself and null. They are written as "#A", "#" and null.
  k.others = {a, root, nullptr};
  k.movers = {b->get<Mover>()};
  k.settings.gravity = -20.0f;
  k.settings.mode = Mode::Run;
  k.settings.counts = {1, 2, 3};
  k.path = {{{1, 0, 0}, 0.5f, a}, {{2, 0, 0}, 1.0f, nullptr}};
  // The empty middle row must survive as [] and not be dropped, or the rows after it would move
  // up.
  k.grid = {{1, 2}, {}, {3}};
}

TEST(JsonFields, EveryFieldKindRoundTrips) {
  World w;
  Object* root = w.create_asset("Root");
  // The inner call runs first, so A is put under Root and B under A, which gives the path A/B used
  // below.
  Object* b = w.create_asset("B", w.create_asset("A", root));
  b->add<Mover>();
  Kinds* k = root->add<Kinds>();
  fill(*k, root);
  // With this single root, paths start below it: its own name never appears in a reference, and
  // "#" alone means the root.
  FileRefs refs({root}, false, nullptr);

  const Json j = write_fields(*k, &refs);
  EXPECT_EQ(j["offset"].dump(), R"({"x":1.5,"y":-2,"z":3})");
  EXPECT_EQ(j["size"].dump(), R"({"x":1,"y":2})");
  EXPECT_EQ(j["plane"].dump(), R"({"x":0,"y":1,"z":0,"w":4})");
  EXPECT_EQ(j["tint"].dump(), R"({"r":0.1,"g":0.2,"b":0.3,"a":0.4})");
  EXPECT_EQ(j["ramp"].dump(), R"([[0,0,0,1],[1,5,"inf",0]])");
  EXPECT_EQ(j["fade"].dump(), R"({"colors":[[0,1,0,0],[1,0,0,1]],"alphas":[[0,1],[0.7,0]]})");
  EXPECT_EQ(j["speed"].dump(), "0.1");
  EXPECT_EQ(j["mode"], "Fly");
  EXPECT_EQ(j["plain"], 2);
  EXPECT_EQ(j["target"], "#A/B");
  EXPECT_EQ(j["mover"], "#A/B:Mover");
  EXPECT_EQ(j["others"].dump(), R"(["#A","#",null])");
  EXPECT_EQ(j["settings"].dump(), R"({"gravity":-20,"mode":"Run","counts":[1,2,3]})");
  EXPECT_EQ(j["path"][0]["marker"], "#A");
  EXPECT_EQ(j["grid"].dump(), "[[1,2],[],[3]]");
  // The rotation is written as Euler angles in degrees. Going through a quaternion costs some
  // precision, so the angles are compared with a tolerance and not as text.
  const vec3 turn(j["turn"]["x"].get<float>(), j["turn"]["y"].get<float>(),
                  j["turn"]["z"].get<float>());
  EXPECT_NEAR(turn.x, 10, 1e-3);
  EXPECT_NEAR(turn.y, 20, 1e-3);
  EXPECT_NEAR(turn.z, 30, 1e-3);
  // The order is part of the format. An object that sorted its keys would put "count" before
  // "flag" and fail here.
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.front(), "flag");
  EXPECT_EQ(keys.back(), "grid") << "keys come in declaration order";

  // The copy sits in the same tree and uses the same refs, so that "#A/B" leads back to the very
  // objects that were written.
  Kinds* back = root->add<Kinds>();
  std::vector<DataError> errors;
  JsonReadContext ctx{"t.json", &errors, &refs};
  // Dumping and parsing again makes the values pass through real text, so a loss in printing shows
  // up too.
  read_fields(*back, Json::parse(j.dump()), "", ctx);
  // The message after << is built only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << to_string(errors.front());
  // Euler angles can come back a float step away, so rotations are compared as rotations.
  Json again = write_fields(*back, &refs);
  Json expected = j;
  again.erase("turn");
  expected.erase("turn");
  EXPECT_EQ(again.dump(), expected.dump());
  EXPECT_EQ(back->speed, 0.1f);
  EXPECT_EQ(back->precise, 0.1);
  EXPECT_EQ(back->ramp, k->ramp);
  EXPECT_EQ(back->fade, k->fade);
  EXPECT_EQ(back->tint, k->tint);
  EXPECT_EQ(back->weights, k->weights);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
  // absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(back->turn, k->turn)), 1.0f, 1e-6);
  EXPECT_EQ(back->target.get(), b);
  EXPECT_EQ(back->mover.get(), b->get<Mover>());
  EXPECT_EQ(back->others, k->others);
  EXPECT_EQ(back->path, k->path);
  EXPECT_EQ(back->grid, k->grid);
}

// A field whose key is absent keeps what it held, but a colour that is present is replaced as a
// whole: its missing "a" becomes 1, not the 0.25 set before.
TEST(JsonFields, MissingKeysKeepDefaultsAndAlphaDefaultsToOne) {
  Mover m;
  m.maxSpeed = 4.0f;
  Kinds k;
  k.tint = Color(0, 0, 0, 0.25f);
  // No error list is attached here; errors are still counted in error_count, which is what the
  // test looks at.
  JsonReadContext ctx;
  read_fields(m, Json::parse(R"({"lane": 2})"), "", ctx);
  read_fields(k, Json::parse(R"({"tint": {"r": 1, "g": 0.5, "b": 0}})"), "", ctx);
  EXPECT_EQ(ctx.error_count, 0u);
  EXPECT_EQ(m.maxSpeed, 4.0f);
  EXPECT_EQ(m.lane, 2);
  EXPECT_EQ(k.tint, Color(1, 0.5f, 0, 1));
}

TEST(JsonFields, ErrorsNameThePathAndWhatWasExpected) {
  struct Case {
    const char* json;
    const char* path;
    const char* message;
  };
  // Paths are JSON Pointers, so in the key a~b/c the ~ becomes ~0 and the / becomes ~1. List
  // elements and nested fields extend the path, as in /c/weights/1, while a fault inside a single
  // value such as offset or ramp is told in the message. 3000000000 is refused because it does not
  // fit a 32-bit int. A suggestion appears only where a known field is close: gravty gives
  // gravity, but maxSpeeed on Kinds gives none.
  const Case cases[] = {
      {R"({"maxSpeeed": 2})", "/c/maxSpeeed", "unknown field 'maxSpeeed' on Kinds"},
      {R"({"speed": "fast"})", "/c/speed", "expected a number, got a string"},
      {R"({"count": 1.5})", "/c/count", "expected an integer, got 1.5"},
      {R"({"count": 3000000000})", "/c/count",
       "expected an integer, got 3000000000 (out of range)"},
      {R"({"flag": 1})", "/c/flag", "expected true or false, got a number"},
      {R"({"label": null})", "/c/label", "expected a string, got null"},
      {R"({"offset": {"x": 1, "y": 2}})", "/c/offset", "missing 'z' in an object {x, y, z}"},
      {R"({"offset": [1, 2, 3]})", "/c/offset", "expected an object {x, y, z}, got an array"},
      {R"({"tint": {"r": 1, "g": 1, "b": 1, "q": 1}})", "/c/tint",
       "unknown key 'q' in an object {r, g, b, a}"},
      {R"({"turn": {"x": "up", "y": 0, "z": 0}})", "/c/turn",
       "'x': expected a number, got a string"},
      {R"({"mode": "Swim"})", "/c/mode",
       "unknown enum name 'Swim' (expected one of: Walk, Run, Fly)"},
      {R"({"mode": 7})", "/c/mode", "unknown enum value 7 (expected one of: Walk, Run, Fly)"},
      {R"({"plain": "B"})", "/c/plain", "expected a number, got a string"},
      {R"({"ramp": [[0, 1, 2]]})", "/c/ramp",
       "entry 0: expected a list of [time, value, inTangent, outTangent], got an array"},
      {R"({"fade": {"colors": [[0, 1, 1]]}})", "/c/fade",
       "colors: entry 0: expected [t, r, g, b], got an array"},
      {R"({"weights": 3})", "/c/weights", "expected an array, got a number"},
      {R"({"weights": [1, true]})", "/c/weights/1", "expected a number, got a boolean"},
      {R"({"settings": {"gravty": 1}})", "/c/settings/gravty",
       "unknown field 'gravty' on Kinds.settings (did you mean 'gravity'?)"},
      {R"({"path": [{}, {"wait": "x"}]})", "/c/path/1/wait", "expected a number, got a string"},
      {R"({"path": [{"wiat": 1}]})", "/c/path/0/wiat",
       "unknown field 'wiat' on Kinds.path (did you mean 'wait'?)"},
      {R"({"target": 5})", "/c/target", "expected a reference string or null, got a number"},
      {R"({"target": "#x"})", "/c/target", "references cannot be resolved here"},
      {R"({"a~b/c": 5})", "/c/a~0b~1c", "unknown field 'a~b/c' on Kinds"},
  };
  for (const Case& c : cases) {
    Kinds k;
    std::vector<DataError> errors;
    JsonReadContext ctx{"scene.json", &errors, nullptr};
    // "/c" stands for the place of the component in its file; each path reported starts with it.
    read_fields(k, Json::parse(c.json), "/c", ctx);
    // ASSERT leaves the test here when the count is wrong, so errors[0] below is never read from
    // an empty list.
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_EQ(errors[0], (DataError{"scene.json", c.path, c.message})) << c.json << "\n"
                                                                       << to_string(errors[0]);
  }
  Mover m;
  std::vector<DataError> errors;
  JsonReadContext ctx{"f.json", &errors, nullptr};
  // The bad value is reported before the unknown key although it comes later in the text: the
  // listed fields are read first, then the leftover keys are checked.
  read_fields(m, Json::parse(R"({"maxSpeeed": 2, "lane": "left"})"), "/objects/2/components/0",
              ctx);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(to_string(errors[0]),
            "f.json:/objects/2/components/0/lane: expected an integer, got a string");
  EXPECT_EQ(to_string(errors[1]),
            "f.json:/objects/2/components/0/maxSpeeed: unknown field 'maxSpeeed' on Mover (did you "
            "mean 'maxSpeed'?)");
  EXPECT_EQ(m.lane, 0) << "a bad value leaves the field alone";
}

// Nested(2) gives "[[1]]". The innermost text is not counted in depth, so passing "{}" adds one
// more level.
std::string Nested(int depth, const std::string& inside = "1") {
  return std::string(static_cast<size_t>(depth), '[') + inside +
         std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonFields, DocumentsNestedTooDeepAreRefusedWithTheirPlace) {
  struct Case {
    const char* what;
    std::string text;
    std::string where;  // empty: within the limit
  };
  // One bracket too many: the limit is 256, so the bracket at column 257 is the one that is
  // refused.
  const std::string deep = Nested(max_json_depth + 1);
  // On the later line the outer object is level 1 and two spaces come first, so bracket n is at
  // level n + 1 and column n + 2; level 257 is reached at column 258. In the string row the
  // escaped quote does not end the string, so the bracket after it is still text. The two lists
  // side by side each reach 1 + 255 = 256 levels, which passes only if closing brackets lower the
  // count.
  const Case cases[] = {
      {"at the limit", Nested(max_json_depth), ""},
      {"one past it", deep, "line 1, column " + std::to_string(max_json_depth + 1)},
      {"objects count as levels too", std::string(max_json_depth, '[') + "{\"a\": 1}",
       "line 1, column 257"},
      {"a hundred thousand deep", Nested(100000), "line 1, column 257"},
      {"on a later line", "{\"a\":\n  " + deep + "}", "line 2, column 258"},
      {"brackets in strings do not count", "[\"" + std::string(1000, '[') + "\\\"[\"]", ""},
      {"nor in comments",
       "// " + std::string(1000, '{') + "\n/* " + std::string(1000, '[') + " */ [1]", ""},
      {"closed levels are given back",
       "[" + Nested(max_json_depth - 1) + ", " + Nested(max_json_depth - 1) + "]", ""},
      {"unclosed but shallow", "[[[", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(json_too_deep(c.text), c.where);
    Json out;
    std::string error;
    const bool parsed = parse_json_text(c.text, out, error);
    // Rows within the limit stop here without a check of parsed, because "[[[" is shallow enough
    // and still not valid JSON.
    if (c.where.empty()) continue;
    EXPECT_FALSE(parsed);
    EXPECT_EQ(error, "nested deeper than 256 levels of arrays and objects at " + c.where);
  }

  // Through the file reader the message names the file; a record text is refused.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("holdrun_deep_" + std::to_string(::getpid()) + ".json"))
                               .string();
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is read. The text before the brackets takes 13 columns and one level, so level 257 is bracket
  // 256, at column 269.
  std::ofstream(path) << "{\"children\": " << Nested(100000) << "}";
  Json doc;
  std::vector<DataError> errors;
  EXPECT_FALSE(read_json_file(path, doc, errors));
  // Removed before the ASSERT below, which could leave the test early and let the file stay
  // behind.
  std::filesystem::remove(path);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(to_string(errors[0]),
            path + ": nested deeper than 256 levels of arrays and objects at line 1, column 269");
  Prefs p{};
  EXPECT_FALSE(from_json_text(p, "{\"swatches\": " + Nested(100000, "{}") + "}"));

  // Not JSON at all keeps the parser's own words, place included.
  std::string error;
  EXPECT_FALSE(parse_json_text("{\"a\": [1, 2}", doc, error));
  EXPECT_EQ(error,
            "not valid JSON: parse error at line 1, column 12: syntax error while parsing array - "
            "unexpected '}'; expected ']'");
}

TEST(JsonFields, ANumberLimitRefusesHugeAndNonFiniteNumbers) {
  struct Case {
    const char* json;
    const char* path;
    const char* message;  // empty: read as usual
  };
  // The limit itself is allowed, on both sides. It holds for floats, doubles, integers, the parts
  // of vectors and rotations, curve keys, list elements and nested fields alike. The last row
  // shows that "nan" in a string field is plain text and not a number.
  const Case cases[] = {
      {R"({"speed": 1e6})", "", ""},
      {R"({"speed": -1e6})", "", ""},
      {R"({"speed": "nan"})", "/c/speed", "expected a finite number, got nan"},
      {R"({"speed": "-inf"})", "/c/speed", "expected a finite number, got -inf"},
      {R"({"speed": 1e38})", "/c/speed", "expected a number from -1e+06 to 1e+06, got 1e+38"},
      {R"({"precise": 1e300})", "/c/precise", "expected a number from -1e+06 to 1e+06, got 1e+300"},
      {R"({"count": 2000000})", "/c/count", "expected a number from -1e+06 to 1e+06, got 2e+06"},
      {R"({"offset": {"x": 0, "y": "inf", "z": 0}})", "/c/offset",
       "'y': expected a finite number, got inf"},
      {R"({"turn": {"x": 0, "y": 0, "z": -3e7}})", "/c/turn",
       "'z': expected a number from -1e+06 to 1e+06, got -3e+07"},
      {R"({"ramp": [[0, 0], [1, "nan"]]})", "/c/ramp",
       "[1]: [1]: expected a finite number, got nan"},
      {R"({"weights": [0.5, 1e9]})", "/c/weights/1",
       "expected a number from -1e+06 to 1e+06, got 1e+09"},
      {R"({"settings": {"gravity": "nan"}})", "/c/settings/gravity",
       "expected a finite number, got nan"},
      {R"({"label": "nan"})", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Kinds k;
    std::vector<DataError> errors;
    JsonReadContext ctx{"track.json", &errors, nullptr};
    ctx.number_limit = 1e6;
    read_fields(k, Json::parse(c.json), "/c", ctx);
    if (!*c.message) {
      EXPECT_TRUE(errors.empty()) << to_string(errors.at(0));
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (DataError{"track.json", c.path, c.message})) << to_string(errors[0]);
  }
  // Without a limit the float strings still read, as records write them.
  Kinds k;
  // Without an error list the outcome can only be seen through error_count.
  JsonReadContext ctx{"record", nullptr, nullptr};
  read_fields(k, Json::parse(R"({"speed": "inf", "count": 2000000})"), "", ctx);
  EXPECT_EQ(ctx.error_count, 0u);
  EXPECT_EQ(k.speed, INFINITY);
}

// A record text stands for the whole record: keys it leaves out read as zero or empty, and a text
// that cannot be used clears the record as well.
TEST(JsonFields, RecordTextsForTheDeveloperTools) {
  Prefs p{0.25f, 3, {1, 2, 3}, true, {Color(1, 0, 0, 1)}};
  const std::string text = to_json_text(p);
  EXPECT_EQ(text, R"({"volume":0.25,"level":3,"spot":{"x":1,"y":2,"z":3},"muted":true,)"
                  R"("swatches":[{"r":1,"g":0,"b":0,"a":1}]})");
  Prefs q{};
  ASSERT_TRUE(from_json_text(q, text));
  EXPECT_EQ(q.volume, 0.25f);
  EXPECT_EQ(q.level, 3);
  EXPECT_EQ(q.spot, vec3(1, 2, 3));
  EXPECT_TRUE(q.muted);
  EXPECT_EQ(q.swatches, p.swatches);

  // The last two are valid JSON but not objects, and they are refused just like the broken ones.
  for (const char* bad : {"", "{oops", "[1, 2]", "12"}) {
    // Starts from a filled record, so the zeros below show that the failed read cleared it.
    Prefs r = p;
    EXPECT_FALSE(from_json_text(r, bad)) << bad;
    EXPECT_EQ(r.volume, 0.0f) << bad;
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.spot, vec3(0));
    EXPECT_FALSE(r.muted);
    EXPECT_TRUE(r.swatches.empty());
  }

  Prefs s = p;
  std::vector<DataError> errors;
  // An unknown key is reported but does not make the read fail, so a text with a field that no
  // longer exists still loads.
  EXPECT_TRUE(from_json_text(s, R"({"level": 9, "retired": 1})", &errors));
  EXPECT_EQ(s.level, 9);
  EXPECT_EQ(s.volume, 0.0f) << "keys the text leaves out read as zero";
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "unknown field 'retired' on record");
}

}  // namespace
}  // namespace eng::test
