// Tests of the preference store: values and types, what survives a reopen or a killed process,
// what happens to damaged files and to bad rows, how write failures are reported, and how a file
// that another process keeps locked is waited out without ever holding up a write.
#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using eng::Store;
using eng::StoreEntry;
using eng::StoreType;

namespace {

// Gives each test a folder of its own and removes it, with all it holds, when the object goes. The
// stores and connections a test opens are locals of the test body, so they are closed before the
// fixture that owns this folder is destroyed.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place with a unique ending, so it needs a writable buffer.
    // The string holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "holdrun-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps remove_all from throwing out of a destructor, which would end
    // the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that is missing or cannot be opened reads as an empty string, so comparing the result
// with non-empty expected bytes also proves that the file exists.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file and reports no failure. The stream creates no folders, so the parent
// must already exist.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Comparing floats by their bits is stricter than ==. It tells -0.0f from 0.0f, and lets a NaN
// match itself, payload and sign included.
std::uint32_t bits_of(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float float_of_bits(std::uint32_t u) {
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

std::string fmt_entry(const StoreEntry& e) {
  return e.key + " " + eng::store_type_name(e.type) + " " + e.value_json();
}

// Opens a store that must have nothing to complain of. The report starts as "unset", so the check
// for "" also proves that open() clears it on success. The checks here are not fatal, which is why
// callers follow with ASSERT_NE before using the pointer.
std::unique_ptr<Store> open_clean(const fs::path& file) {
  std::string report = "unset";
  auto s = Store::open(file, &report);
  EXPECT_NE(s, nullptr) << report;
  EXPECT_EQ(report, "");
  return s;
}

// Runs SQL directly on a file, for building foreign or damaged databases.
void run_sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only, and the calling test runs on. ASSERT also needs
  // a void function, so the helper cannot return a status instead.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  // The message is copied before SQLite's buffer is freed, and the connection is closed before the
  // last check, so a failing statement leaves no open handle behind.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// What the file itself holds for `key`, read through a connection of its own: "type|value" with
// the value as SQL writes it ('text', 12, 2.5, X'00FF'), or nullopt for no row.
std::optional<std::string> file_row(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  // Read-only mode keeps a check from creating the file it is asking about. SQLite can hand back a
  // handle even when opening fails, so the close below stands outside this branch.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type || '|' || quote(value) FROM prefs WHERE key = ?1", -1, &st,
                       nullptr);
    // The key is passed with its length, not as a C string, and SQLITE_TRANSIENT makes SQLite take
    // its own copy.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    // The statement has to go before the connection, since sqlite3_close refuses to close while
    // one is still open.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Another program's connection holding the store's write lock, as a developer's sqlite3 shell in
// the middle of a transaction does, until release().
class LockHolder {
 public:
  // BEGIN EXCLUSIVE takes the write lock at once, where a plain BEGIN would wait for the first
  // statement that needs it. This connection sets no busy timeout, so the constructor fails a
  // check straight away if someone else is writing.
  explicit LockHolder(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
    held_ = true;
  }
  ~LockHolder() {
    release();
    sqlite3_close(db_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  void release() {
    // Makes a second release() harmless. Tests let go early, and the destructor then calls it
    // again.
    if (held_) {
      EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// The store's own thread writes on its own schedule; the test waits for it, within reason.
bool wait_until_saved(const Store& s) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!s.unsaved_keys().empty()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Counts lines, not occurrences: each comparison adds 0 or 1, however often the part appears in
// that line.
std::size_t count_containing(const std::vector<std::string>& lines, const std::string& part) {
  std::size_t n = 0;
  for (const std::string& line : lines) n += line.find(part) != std::string::npos;
  return n;
}

// Keys that would expose unescaped SQL, pattern matching, case folding, or trouble with empty,
// blank and non-ASCII names. The one with a nul inside is built with its length of 10 (3 + 1 + 6),
// because the plain constructor would stop at the nul and leave "nul".
const std::vector<std::string>& awkward_keys() {
  static const std::vector<std::string> keys = {
      "Level",
      "Cycled Level",
      "FirstLaunchOf1.3",
      "",
      " ",
      "it's",
      "\"quoted\"",
      "'); DROP TABLE prefs; --",
      "%_*?",
      "Ünïcødé ключ 鍵 🙂",
      std::string("nul\0inside", 10),
      "level",
  };
  return keys;
}

// Members are initialised in the order declared, so dir_ must stay above file_, whose path is
// built from it. The two nested folders do not exist yet, so opening a store here also tests that
// it creates them.
class StoreFile : public ::testing::Test {
 protected:
  TempDir dir_;
  fs::path file_ = dir_.path() / "nested" / "holdrun" / "store.sqlite";
};

// Lower-case suite names: the room's tests are picked by "store" (ctest -R is case-sensitive).
using store = StoreFile;

TEST_F(store, every_type_round_trips_for_awkward_keys_in_memory_and_after_reopen) {
  const auto& keys = awkward_keys();
  {
    // The inner scope closes this store, so the values checked later come from the file and not
    // from this object's memory.
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The suffixes give each type a key of its own beside the bare one. The numbers run from -3
      // for the first key to 10997 for the twelfth, and none equals the default of 99 used when
      // reading back.
      s->set_int(keys[i] + "#i", static_cast<std::int32_t>(i) * 1000 - 3);
      // Most sevenths have no exact binary form, so any rounding on the way through the file shows
      // up in the comparison of bits.
      s->set_float(keys[i] + "#f", static_cast<float>(i) / 7.0f);
      s->set_text(keys[i] + "#t", keys[i] + " value");
      s->set_text(keys[i], keys[i]);
    }
  }
  auto check = [&](const Store& s) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE(keys[i]);
      EXPECT_EQ(s.get_int(keys[i] + "#i", 99), static_cast<std::int32_t>(i) * 1000 - 3);
      EXPECT_EQ(bits_of(s.get_float(keys[i] + "#f")), bits_of(static_cast<float>(i) / 7.0f));
      EXPECT_EQ(s.get_text(keys[i] + "#t"), keys[i] + " value");
      EXPECT_EQ(s.get_text(keys[i], "default"), keys[i]);
      EXPECT_TRUE(s.has_key(keys[i]));
    }
    // Twelve keys with four rows each make 48. Fewer would mean that some keys had merged, as they
    // would if case were ignored or a key were cut at its nul.
    EXPECT_EQ(s.entries().size(), keys.size() * 4);
  };
  auto reopened = open_clean(file_);
  ASSERT_NE(reopened, nullptr);
  check(*reopened);
  // "Level" and "level" are two keys.
  EXPECT_EQ(reopened->get_text("level"), "level");
}

TEST_F(store, floats_and_ints_keep_their_exact_values) {
  // The edge values of a float: both zeros, the smallest denormal, the limits, the infinities and
  // two NaNs. 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216
  // before it is stored. SQLite turns a NaN bound as a double into NULL, so a plain REAL value
  // could not bring those payloads back.
  const std::vector<float> floats = {
      0.1f,
      1.0f / 3.0f,
      -0.0f,
      0.0f,
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::max(),
      -std::numeric_limits<float>::max(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      16777217.0f,
      float_of_bits(0x7FC00001u),  // a NaN with a payload
      float_of_bits(0xFFC12345u),  // a negative NaN
  };
  const std::vector<std::int32_t> ints = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()};
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    for (std::size_t i = 0; i < floats.size(); ++i)
      s->set_float("f" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < ints.size(); ++i) s->set_int("i" + std::to_string(i), ints[i]);
  }
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(bits_of(s->get_float("f" + std::to_string(i))), bits_of(floats[i])) << "float #" << i;
  }
  for (std::size_t i = 0; i < ints.size(); ++i) {
    // The default of 5 is not among the values, so a lost key cannot pass for a stored 0.
    EXPECT_EQ(s->get_int("i" + std::to_string(i), 5), ints[i]);
  }
}

TEST(store_values, reads_of_absent_or_other_typed_keys_give_the_default) {
  auto s = Store::open_in_memory();
  s->set_int("int", 7);
  s->set_float("float", 2.5f);
  s->set_text("text", "7");

  EXPECT_EQ(s->get_int("absent", 42), 42);
  EXPECT_EQ(s->get_int("absent"), 0);
  // Compared by bits so that the default is shown to be plain zero and not -0.0f, which == would
  // accept.
  EXPECT_EQ(bits_of(s->get_float("absent")), bits_of(0.0f));
  EXPECT_EQ(s->get_text("absent", "Purple Skin"), "Purple Skin");
  EXPECT_EQ(s->get_text("absent"), "");
  EXPECT_FALSE(s->has_key("absent"));

  // A value of another type is not converted: 2.5 read as an int gives the default 3 rather than
  // 2, and even the text "7" gives 3. The key still counts as present, as the has_key line shows.
  EXPECT_EQ(s->get_int("float", 3), 3);
  EXPECT_EQ(s->get_int("text", 3), 3);
  EXPECT_EQ(s->get_float("int"), 0.0f);
  EXPECT_EQ(s->get_float("text"), 0.0f);
  EXPECT_EQ(s->get_text("int", "d"), "d");
  EXPECT_EQ(s->get_text("float", "d"), "d");
  EXPECT_TRUE(s->has_key("int") && s->has_key("float") && s->has_key("text"));
}

TEST_F(store, writing_a_new_type_replaces_the_old_one_on_disk_too) {
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    s->set_int("k", 5);
    s->set_text("k", "five");
    s->set_float("m", 1.5f);
    s->set_int("m", 2);
    // The default -1 shows that the int 5 is gone from memory as soon as the text is written. The
    // reopen below shows the same for the file, with one row per key.
    EXPECT_EQ(s->get_int("k", -1), -1);
    EXPECT_EQ(s->get_text("k"), "five");
  }
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  // Entries come back sorted by key, which the fixed indexes below rely on.
  auto entries = s->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "k");
  EXPECT_EQ(entries[0].type, StoreType::Text);
  EXPECT_EQ(entries[0].text_value, "five");
  EXPECT_EQ(entries[1].key, "m");
  EXPECT_EQ(entries[1].type, StoreType::Int);
  EXPECT_EQ(entries[1].int_value, 2);
  EXPECT_EQ(s->get_float("m"), 0.0f);
}

TEST_F(store, erase_all_empties_memory_and_file_and_later_writes_persist) {
  // Declared outside the block so that it outlives the store, whose observer holds a reference to
  // it.
  std::vector<std::string> seen;
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    s->set_int("a", 1);
    s->set_text("b", "x");
    // Set after the first two writes, so only the erase and what follows are heard. An erase
    // arrives as a single entry with an empty key, giving "erase:", and not as one entry per key
    // removed.
    s->set_observer([&](const StoreEntry& e) {
      seen.push_back(std::string(eng::store_type_name(e.type)) + ":" + e.key);
    });
    s->erase_all();
    EXPECT_FALSE(s->has_key("a"));
    EXPECT_EQ(s->get_int("a", 9), 9);
    EXPECT_TRUE(s->entries().empty());
    s->set_int("DevMenuKept", 3);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"erase:", "int:DevMenuKept"}));
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->to_json(), R"({"DevMenuKept":3})");
}

TEST(store_values, observer_hears_each_write_after_it_is_made) {
  auto s = Store::open_in_memory();
  std::vector<std::string> seen;
  // The observer calls back into the store, so a write has to be finished enough to be read, and
  // must allow that read, before it notifies.
  s->set_observer([&](const StoreEntry& e) {
    // The write is already visible when the observer runs.
    EXPECT_TRUE(s->has_key(e.key));
    seen.push_back(fmt_entry(e));
  });
  s->set_int("Level", 2);
  s->set_float("botDifficulty", 0.25f);
  s->set_text("Applied Skin", "Red \"Skin\"");
  s->set_int("Level", 3);
  // One call per write, in the order made. The second "Level" is heard as well as the first.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Level int 2", "botDifficulty float 0.25",
                                      "Applied Skin text \"Red \\\"Skin\\\"\"", "Level int 3"}));
}

TEST(store_values, json_dump_is_sorted_escaped_and_uses_shortest_floats) {
  auto s = Store::open_in_memory();
  s->set_int("Level", 12);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type.
  s->set_int("neg", -2147483647 - 1);
  s->set_float("one", 1.0f);
  s->set_float("tenth", 0.1f);
  s->set_float("big", 3e38f);
  s->set_float("tiny", std::numeric_limits<float>::denorm_min());
  s->set_float("inf", std::numeric_limits<float>::infinity());
  s->set_float("nan", std::nanf(""));
  s->set_text("Applied Skin", "Purple Skin");
  s->set_text("esc \"q\" \\", "line\nnext\ttab\x01");
  s->set_text("Ünï 🙂", "ключ");
  // The text is split into two literals because a hex escape takes every hex digit after it, and
  // "\xffb" would swallow the b. 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte character
  // that the text ends before finishing.
  s->set_text("bad utf8",
              "a\xff"
              "b\xc3");
  s->set_text("", "");
  // Keys sort by byte: the empty key first, then capitals, then small letters, and "Ü" last
  // because it begins with 0xC3. Each broken byte becomes the replacement character EF BF BD. JSON
  // has no infinity or NaN, so both are written as null.
  EXPECT_EQ(s->to_json(),
            "{\"\":\"\",\"Applied Skin\":\"Purple Skin\",\"Level\":12,\"bad utf8\":\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\",\"big\":3e+38,\"esc \\\"q\\\" \\\\\":\"line\\nnext\\ttab\\u0001\","
            "\"inf\":null,\"nan\":null,\"neg\":-2147483648,\"one\":1,\"tenth\":0.1,"
            "\"tiny\":1e-45,\"\xC3\x9Cn\xC3\xAF "
            "\xF0\x9F\x99\x82\":\"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87\"}");
  EXPECT_EQ(Store::open_in_memory()->to_json(), "{}");
}

TEST_F(store, a_killed_writer_loses_nothing_it_wrote) {
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    // This store is closed before the fork. SQLite connections must not be carried into a child
    // process, so parent and child each open their own.
    s->set_int("Level", 1);
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-safe work and our own store here: no test macros in the child.
    close(ready[0]);
    auto s = Store::open(file_, nullptr);
    // _exit skips destructors, exit handlers and buffered output inherited from the parent, so the
    // child cannot print or clean up on the test runner's behalf.
    if (!s) _exit(3);
    s->set_int("Level", 7);
    s->set_float("botDifficulty", 0.37f);
    s->set_text("Applied Skin", "Red Skin");
    // The byte goes out only after the last write has returned, with no flush and no close. From
    // then on the parent may kill the child, and each of the three values must already be kept.
    char c = 'w';
    if (write(ready[1], &c, 1) != 1) _exit(4);
    // Keeps the child here until the signal comes, so its store's destructor never gets the chance
    // to save anything.
    for (;;) pause();
  }
  // The parent has to drop its own write end. Otherwise the read below would wait for ever if the
  // child died early, when it should return 0 and fail the check.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child died before writing";
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves that the child was ended by the signal and did not leave by itself with code 3 or 4.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->get_int("Level"), 7);
  EXPECT_EQ(s->get_float("botDifficulty"), 0.37f);
  EXPECT_EQ(s->get_text("Applied Skin"), "Red Skin");
}

TEST_F(store, the_sqlite3_shell_reads_committed_values_while_the_game_runs) {
  // The shell is an optional tool, so a machine without it skips the test and does not fail it.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  s->set_int("Max Speed", 120);
  s->set_float("botDifficulty", 2.25f);
  s->set_text("it's", "Purple Skin");

  // The store stays open while the shell runs. Error output is folded into the same pipe, so a
  // complaint such as a locked database appears in the text compared below.
  std::string cmd = "sqlite3 '" + file_.string() +
                    "' \"SELECT key || '|' || type || '|' || value FROM prefs ORDER BY key\" 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  // pclose waits for the shell to end and returns its status, so 0 means that the query itself
  // succeeded.
  EXPECT_EQ(pclose(pipe), 0) << out;
  EXPECT_EQ(out, "Max Speed|int|120\nbotDifficulty|float|2.25\nit's|text|Purple Skin\n");
}

TEST(store_paths, default_path_follows_the_data_home_rules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME counts only when it is an absolute path. Unset, empty and relative values all
  // fall back to .local/share under HOME.
  const Case cases[] = {
      {"/data/home", "/home/p", "/data/home/holdrun/store.sqlite"},
      {nullptr, "/home/p", "/home/p/.local/share/holdrun/store.sqlite"},
      {"", "/home/p", "/home/p/.local/share/holdrun/store.sqlite"},
      {"relative/dir", "/home/p", "/home/p/.local/share/holdrun/store.sqlite"},
  };
  // Copies the value, because the pointer from getenv may not survive the setenv calls that
  // follow. An unset variable is kept apart from an empty one so that each can be put back as it
  // was.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  auto xdg = saved("XDG_DATA_HOME");
  auto home = saved("HOME");
  // The environment belongs to the whole process, so the loop uses EXPECT and not ASSERT: a
  // failing case must still reach the restore calls below.
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(Store::default_path(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

TEST_F(store, a_path_that_cannot_hold_a_store_gives_null_and_touches_nothing) {
  // A plain file standing where a folder is needed, so the store's parent folder can be neither
  // used nor created.
  fs::path blocker = dir_.path() / "not-a-folder";
  write_bytes(blocker, "x");
  std::string report;
  EXPECT_EQ(Store::open(blocker / "store.sqlite", &report), nullptr);
  EXPECT_NE(report.find("not-a-folder"), std::string::npos) << report;

  // A folder where the file should be is out of reach, not damaged: it must not be moved.
  fs::path folder = dir_.path() / "store.sqlite";
  fs::create_directories(folder / "inside");
  report.clear();
  EXPECT_EQ(Store::open(folder, &report), nullptr);
  EXPECT_NE(report.find("cannot be opened"), std::string::npos) << report;
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_FALSE(fs::exists(folder.string() + ".damaged-1"));
}

// Each way a file can fail to be our store, built on a real file at the store's path.
struct DamageCase {
  const char* name;
  const char* reason_part;
  void (*make)(const fs::path& file);
};

// A fixed formula, so each run gets the same bytes: 13, then 7932 % 251 = 151, and so on through
// all the values 0 to 250. None of it resembles an SQLite header.
void make_garbage(const fs::path& file) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
  write_bytes(file, bytes);
}

// At 13 bytes this is shorter than the 100-byte header of an SQLite database, so it covers a file
// that ends before the header does.
void make_short_garbage(const fs::path& file) { write_bytes(file, "{\"Level\": 3}\n"); }

void make_foreign_db(const fs::path& file) {
  run_sql(file,
          "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) "
          "VALUES ('hi');");
}

// A real store with only its version number changed, so nothing but the version can be the reason
// for refusing it. The block closes the store before the file is altered.
void make_newer_version(const fs::path& file) {
  {
    auto s = Store::open(file, nullptr);
    s->set_int("Level", 4);
  }
  run_sql(file, "PRAGMA user_version = 2;");
}

// The application id and version are set along with a table of the expected name, which leaves the
// table's shape as the fault: it has no type column.
void make_wrong_layout(const fs::path& file) {
  run_sql(file,
          "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); PRAGMA application_id = 1215261796; "
          "PRAGMA user_version = 1;");
}

// 400 values of 200 bytes make at least 80,000 bytes, well past the range that is overwritten. The
// start of the file is left alone, so it still looks like an SQLite database and the damage shows
// only when its pages are read.
void make_corrupt_pages(const fs::path& file) {
  {
    auto s = Store::open(file, nullptr);
    for (int i = 0; i < 400; ++i) s->set_text("key " + std::to_string(i), std::string(200, 'v'));
  }
  std::string bytes = read_bytes(file);
  // Guards the loop below, which writes up to index 24575 without checking the size.
  ASSERT_GT(bytes.size(), 40000u);
  // Overwrites 16,384 bytes with a pattern that changes at each step, 0xA5, 0xA4, 0xA7 and so on,
  // and keeps the file's length as it was.
  for (std::size_t i = 8192; i < 24576; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
  write_bytes(file, bytes);
}

const DamageCase kDamageCases[] = {
    {"garbage", "not a database", make_garbage},
    {"short_garbage", "not a database", make_short_garbage},
    {"foreign_database", "not a Holdrun store", make_foreign_db},
    {"newer_version", "version 2", make_newer_version},
    {"wrong_layout", "wrong layout", make_wrong_layout},
    {"corrupt_pages", "", make_corrupt_pages},
};

// The file sits directly in the temporary folder, unlike in StoreFile, because several of the make
// functions write it without a store to create nested folders first.
class store_damage : public ::testing::TestWithParam<DamageCase> {
 protected:
  TempDir dir_;
  fs::path file_ = dir_.path() / "store.sqlite";
};

TEST_P(store_damage, is_reported_kept_aside_unchanged_and_replaced_by_a_fresh_store) {
  GetParam().make(file_);
  const std::string original = read_bytes(file_);
  const fs::path kept = file_.string() + ".damaged-1";
  // SQLite's count covers the whole process, so it is taken after the damage is made and before
  // the store opens. Each store below must be closed before it is compared again.
  const sqlite3_int64 sqlite_bytes = sqlite3_memory_used();

  std::string report;
  auto s = Store::open(file_, &report);
  ASSERT_NE(s, nullptr) << report;
  EXPECT_NE(report.find(file_.string()), std::string::npos) << report;
  EXPECT_NE(report.find(kept.string()), std::string::npos) << report;
  EXPECT_NE(report.find(GetParam().reason_part), std::string::npos) << report;
  EXPECT_EQ(report.find('\n'), std::string::npos) << report;
  EXPECT_EQ(read_bytes(kept), original);

  EXPECT_TRUE(s->entries().empty());
  s->set_int("Level", 2);
  s.reset();
  // open_clean insists on an empty report, so this also shows that the damage is told once and not
  // again at the next start.
  auto again = open_clean(file_);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->get_int("Level"), 2);
  again.reset();
  // A connection to the damaged file left open by the checks would still hold its memory here.
  EXPECT_EQ(sqlite3_memory_used(), sqlite_bytes);
}

INSTANTIATE_TEST_SUITE_P(files, store_damage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& test) { return std::string(test.param.name); });

// One bad row in a player's store, as a hand edit or a faulty tool leaves it.
struct BadRowCase {
  const char* name;
  const char* key;
  const char* type;
  const char* sql_value;
  const char* fault_part;
};

// Covers a wrong storage type for each kind of row and numbers out of range: 3000000000 exceeds
// the int limit of 2147483647, and 1e300 exceeds the float limit of about 3.4e38. The last case
// shows that a long text is quoted only up to its first 24 characters.
const BadRowCase kBadRows[] = {
    {"text_for_an_int", "WinCount", "int", "'four'", "the text \"four\" where an int belongs"},
    {"real_for_an_int", "WinCount", "int", "2.5", "the number 2.5 where an int belongs"},
    {"int_too_big", "LossCount", "int", "3000000000", "3000000000, beyond what an int holds"},
    {"float_too_big", "botDifficulty", "float", "1e300", "beyond what a float holds"},
    {"text_for_a_float", "botDifficulty", "float", "'hard'", "the text \"hard\" where a float"},
    {"int_for_a_text", "Applied Skin", "text", "7", "the integer 7 where a text belongs"},
    {"blob_for_a_text", "Applied Skin", "text", "X'00FF'", "2 bytes of binary where a text"},
    {"long_text_for_an_int", "Stars3", "int", "'three stars, no more and no less'",
     "the text \"three stars, no more and\"... where an int"},
};

class store_bad_row : public ::testing::TestWithParam<BadRowCase> {
 protected:
  TempDir dir_;
  fs::path file_ = dir_.path() / "store.sqlite";
};

TEST_P(store_bad_row, keeps_the_level_and_gems_names_the_row_and_keeps_a_copy_as_it_was) {
  const BadRowCase& c = GetParam();
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    s->set_int("Level", 12);
    s->set_int("GemsCount", 340);
    s->set_text("Purple Skin", "unlocked");
    // The row is first written properly through the store, so the UPDATE below changes its value
    // alone and leaves the type column saying what it did.
    if (std::string(c.type) == "int") s->set_int(c.key, 1);
    if (std::string(c.type) == "float") s->set_float(c.key, 1.0f);
    if (std::string(c.type) == "text") s->set_text(c.key, "Red Skin");
  }
  run_sql(file_,
          ("UPDATE prefs SET value = " + std::string(c.sql_value) + " WHERE key = '" + c.key + "';")
              .c_str());
  // Taken before the store opens the file, for instance "int|'four'", to be compared with the same
  // row in the kept copy.
  const std::optional<std::string> bad = file_row(file_, c.key);
  ASSERT_TRUE(bad.has_value());
  const fs::path copy = file_.string() + ".damaged-1";

  std::string report;
  auto s = Store::open(file_, &report);
  ASSERT_NE(s, nullptr) << report;
  EXPECT_EQ(s->get_int("Level"), 12);
  EXPECT_EQ(s->get_int("GemsCount"), 340);
  EXPECT_EQ(s->get_text("Purple Skin"), "unlocked");
  EXPECT_FALSE(s->has_key(c.key));
  EXPECT_EQ(s->entries().size(), 3u);

  EXPECT_NE(report.find(file_.string()), std::string::npos) << report;
  EXPECT_NE(report.find(copy.string()), std::string::npos) << report;
  EXPECT_NE(report.find("key \"" + std::string(c.key) + "\""), std::string::npos) << report;
  EXPECT_NE(report.find(c.fault_part), std::string::npos) << report;
  EXPECT_EQ(report.find('\n'), std::string::npos) << report;

  // The copy holds the row as it was; the store itself no longer does, and plays on.
  EXPECT_EQ(file_row(copy, c.key), bad);
  // A healthy row is in the copy too, so the copy is the whole file and not just the rows that
  // were dropped.
  EXPECT_EQ(file_row(copy, "Level"), "int|12");
  EXPECT_EQ(file_row(file_, c.key), std::nullopt);
  s->set_int("GemsCount", 341);
  s.reset();
  // The clean reopen shows that the bad row was removed from the file and not merely skipped,
  // since it would otherwise be reported again. That is also why no second copy appears.
  auto again = open_clean(file_);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->to_json(), R"({"GemsCount":341,"Level":12,"Purple Skin":"unlocked"})");
  EXPECT_FALSE(fs::exists(file_.string() + ".damaged-2"));
}

INSTANTIATE_TEST_SUITE_P(rows, store_bad_row, ::testing::ValuesIn(kBadRows),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(store, many_bad_rows_are_named_up_to_a_point_and_whole_numbers_in_float_rows_count) {
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    s->set_int("Level", 30);
    // Eleven rows, Stars0 to Stars10, of which the report names eight and sums up the rest as "and
    // 3 more". Stars9 falls outside the first eight both in the order written and in key order,
    // where Stars10 comes before Stars2.
    for (int i = 0; i < 11; ++i) s->set_int("Stars" + std::to_string(i), 3);
    s->set_float("botDifficulty", 0.5f);
  }
  // Whole numbers typed into a float row by hand mean themselves.
  run_sql(file_,
          "UPDATE prefs SET value = 'x' WHERE key LIKE 'Stars%';"
          "UPDATE prefs SET value = 2 WHERE key = 'botDifficulty';");
  std::string report;
  auto s = Store::open(file_, &report);
  ASSERT_NE(s, nullptr) << report;
  EXPECT_EQ(s->to_json(), R"({"Level":30,"botDifficulty":2})");
  EXPECT_NE(report.find("key \"Stars0\""), std::string::npos) << report;
  EXPECT_EQ(report.find("key \"Stars9\""), std::string::npos) << report;
  EXPECT_NE(report.find("and 3 more"), std::string::npos) << report;
  EXPECT_TRUE(fs::exists(file_.string() + ".damaged-1"));
}

TEST_F(store, a_locked_file_never_holds_up_a_write_and_catches_up_once_let_go) {
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  std::vector<std::string> errors;
  // The vector needs no lock of its own, because notes are handed over on the thread that calls
  // the store and not on the store's own thread.
  s->set_error_handler([&](std::string_view e) { errors.emplace_back(e); });
  s->set_int("Level", 3);

  LockHolder other(file_);
  // A write used to wait two seconds for the lock, each; these must not wait at all.
  const auto start = std::chrono::steady_clock::now();
  // Forty writes in all. At two seconds each they would take 80 s, so the one-second limit leaves
  // plenty of room for a slow machine.
  for (int i = 0; i < 20; ++i) {
    s->set_int("GemsCount", 100 + i);
    s->set_text("Applied Skin", "Red Skin");
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(s->get_int("GemsCount"), 119);

  // Each waiting key is listed once and in order, however often it was written. "Level" is missing
  // because it reached the file before the lock was taken.
  EXPECT_EQ(s->unsaved_keys(), (std::vector<std::string>{"Applied Skin", "GemsCount"}));
  EXPECT_FALSE(s->in_sync());
  EXPECT_FALSE(s->flush(std::chrono::milliseconds(30)));
  EXPECT_EQ(s->unsaved_keys(), (std::vector<std::string>{"Applied Skin", "GemsCount"}));
  EXPECT_EQ(file_row(file_, "GemsCount"), std::nullopt);
  // Reading while the lock is held works only if a writer does not shut readers out, as in
  // SQLite's write-ahead log mode. The old value of "Level" is still there, and the waiting key is
  // not.
  EXPECT_EQ(file_row(file_, "Level"), "int|3");
  ASSERT_EQ(errors.size(), 1u) << "one note for the lock, not one per write";
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];

  // Let go, the store's own thread writes what waited without another write to prompt it.
  other.release();
  ASSERT_TRUE(wait_until_saved(*s));
  EXPECT_TRUE(s->in_sync());
  EXPECT_EQ(file_row(file_, "GemsCount"), "int|119");
  EXPECT_EQ(file_row(file_, "Applied Skin"), "text|'Red Skin'");

  // The catch-up note is handed over on the caller's thread, with the next call.
  EXPECT_TRUE(s->flush(std::chrono::milliseconds(0)));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("written again"), std::string::npos) << errors[1];
  s->set_int("Level", 4);
  // Checked with no waiting in between: once the lock is gone, a write is in the file by the time
  // the call returns.
  EXPECT_EQ(file_row(file_, "Level"), "int|4") << "and writes go straight to the file again";
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(store, an_erase_while_locked_counts_every_erased_key_until_it_lands) {
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  s->set_error_handler([](std::string_view) {});
  s->set_int("Level", 3);
  s->set_int("GemsCount", 10);
  {
    LockHolder other(file_);
    s->erase_all();
    s->set_int("DevMenuKept", 1);
    // The two erased keys count as unsaved because the file still holds them, and the new key
    // counts because the file does not have it yet.
    EXPECT_EQ(s->unsaved_keys(), (std::vector<std::string>{"DevMenuKept", "GemsCount", "Level"}));
  }
  ASSERT_TRUE(wait_until_saved(*s));
  // Both checks together prove the order: had the erase landed after the later write,
  // "DevMenuKept" would be gone as well.
  EXPECT_EQ(file_row(file_, "Level"), std::nullopt);
  EXPECT_EQ(file_row(file_, "DevMenuKept"), "int|1");
}

TEST_F(store, flush_waits_within_its_budget_for_a_lock_that_is_let_go) {
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  s->set_error_handler([](std::string_view) {});
  LockHolder other(file_);
  s->set_int("GemsCount", 77);
  // The last fatal check before the thread starts. An early return while the thread was still
  // joinable would end the program, so the flush below is tested with EXPECT.
  ASSERT_FALSE(s->unsaved_keys().empty());
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    other.release();
  });
  EXPECT_TRUE(s->flush(std::chrono::seconds(20)));
  // Joined before the lock holder is destroyed, since its destructor reads the same flag that
  // release() changes on the other thread.
  releaser.join();
  EXPECT_TRUE(s->unsaved_keys().empty());
  EXPECT_EQ(file_row(file_, "GemsCount"), "int|77");
}

TEST_F(store, closing_with_writes_still_locked_out_names_them_unless_flush_already_told) {
  std::vector<std::string> errors;
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    s->set_error_handler([&](std::string_view e) { errors.emplace_back(e); });
    s->set_int("Level", 3);
    // The store is reset by hand below while this lock is still held. Leaving it to the end of the
    // scope would release the lock first, because locals are destroyed in reverse order.
    LockHolder lock(file_);
    s->set_int("GemsCount", 5);
    s->set_int("Level", 4);
    s.reset();
  }
  // The note arrives during the close itself, so the vector has to outlive the store. "Level"
  // counts as unsaved although the file has a row for it, because that row still says 3 and not 4.
  EXPECT_EQ(count_containing(errors, "closed with 2 keys unsaved: \"GemsCount\", \"Level\""), 1u)
      << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(file_row(file_, "Level"), "int|3");

  errors.clear();
  {
    auto s = open_clean(file_);
    ASSERT_NE(s, nullptr);
    s->set_error_handler([&](std::string_view e) { errors.emplace_back(e); });
    LockHolder lock(file_);
    s->set_int("GemsCount", 6);
    // Returning false is what tells the caller that the write has not landed, and the close below
    // then stays quiet about it.
    EXPECT_FALSE(s->flush(std::chrono::milliseconds(10)));
    EXPECT_EQ(s->unsaved_keys(), std::vector<std::string>{"GemsCount"});
    s.reset();
  }
  EXPECT_EQ(count_containing(errors, "closed with"), 0u) << "the caller already knows";
}

// With no file behind it there is nothing to wait for, so even a flush with no time allowed
// succeeds.
TEST(store_values, an_in_memory_store_has_nothing_unsaved) {
  auto s = Store::open_in_memory();
  s->set_int("Level", 2);
  s->erase_all();
  EXPECT_TRUE(s->unsaved_keys().empty());
  EXPECT_TRUE(s->in_sync());
  EXPECT_TRUE(s->flush(std::chrono::milliseconds(0)));
}

TEST_F(store, a_second_damaged_file_never_overwrites_the_first_kept_one) {
  fs::path file = dir_.path() / "store.sqlite";
  write_bytes(file, std::string(5000, 'A'));
  // A write-ahead log belongs to its database, so it must be moved aside under the same number and
  // not be left for the fresh store to pick up.
  write_bytes(file.string() + "-wal", "first wal");
  std::string report;
  // The returned store is a temporary and closes at the end of this statement, so the file is no
  // longer in use when the test writes over it.
  ASSERT_NE(Store::open(file, &report), nullptr);
  EXPECT_EQ(read_bytes(file.string() + ".damaged-1-wal"), "first wal");

  // A stray side file of a name already counts as taken.
  write_bytes(file.string() + ".damaged-2-shm", "someone else's");
  write_bytes(file, std::string(5000, 'B'));
  ASSERT_NE(Store::open(file, &report), nullptr);
  // Number 1 is taken by the first file and number 2 by the stray side file alone, so the next
  // free one is 3.
  EXPECT_NE(report.find(".damaged-3"), std::string::npos) << report;

  EXPECT_EQ(read_bytes(file.string() + ".damaged-1"), std::string(5000, 'A'));
  EXPECT_EQ(read_bytes(file.string() + ".damaged-2-shm"), "someone else's");
  EXPECT_FALSE(fs::exists(file.string() + ".damaged-2"));
  EXPECT_EQ(read_bytes(file.string() + ".damaged-3"), std::string(5000, 'B'));
}

TEST_F(store, a_store_file_removed_while_running_is_reported_and_written_anew) {
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  std::vector<std::string> errors;
  s->set_error_handler([&](std::string_view e) { errors.emplace_back(e); });
  s->set_int("Level", 5);
  s->set_text("Applied Skin", "Red Skin");
  // Linux lets an open file be removed, and a connection can go on writing to it without error
  // though no path leads there any more. The store therefore has to notice that the file is gone,
  // and SQLite's own result codes may not say so.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_.string() + suffix);

  s->set_int("GemsCount", 40);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("removed"), std::string::npos) << errors[0];
  // In sync after a single write means that the new file was filled from memory. The reopen below
  // finds "Level" and "Applied Skin" in it, though neither was written again.
  EXPECT_TRUE(s->in_sync());
  s->set_int("GemsCount", 41);
  EXPECT_EQ(errors.size(), 1u);
  s.reset();

  auto reopened = open_clean(file_);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->to_json(), R"({"Applied Skin":"Red Skin","GemsCount":41,"Level":5})");
}

TEST_F(store, writes_that_cannot_reach_the_disk_stay_in_memory_and_catch_up_later) {
  auto s = open_clean(file_);
  ASSERT_NE(s, nullptr);
  std::vector<std::string> errors;
  s->set_error_handler([&](std::string_view e) { errors.emplace_back(e); });
  s->set_int("Level", 5);

  // The store's folder is replaced by a plain file: nothing can be written there.
  fs::path folder = file_.parent_path();
  // Blocking the path this way works for every user, whereas a folder made read-only would not
  // stop a test run as root.
  fs::remove_all(folder);
  write_bytes(folder, "in the way");

  s->set_int("GemsCount", 40);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("kept in memory"), std::string::npos) << errors[0];
  EXPECT_FALSE(s->in_sync());
  EXPECT_EQ(s->get_int("GemsCount"), 40);
  // More changes pile up during the failure, an erase among them, so catching up has to give the
  // final state and not just add the missing keys.
  s->set_int("GemsCount", 41);
  s->erase_all();
  s->set_text("Applied Skin", "Red Skin");
  EXPECT_EQ(errors.size(), 1u) << "one note per failure, not one per write";

  fs::remove(folder);
  // No thread is waited for here: the next write itself finds the path free, creates the folder
  // again and saves everything that was held back.
  s->set_int("Level", 6);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("written again"), std::string::npos) << errors[1];
  EXPECT_TRUE(s->in_sync());
  s.reset();

  auto reopened = open_clean(file_);
  ASSERT_NE(reopened, nullptr);
  // "GemsCount" and the old "Level" went with the erase. What remains is the text written after it
  // and the 6 written once the path was free.
  EXPECT_EQ(reopened->to_json(), R"({"Applied Skin":"Red Skin","Level":6})");
}

}  // namespace
