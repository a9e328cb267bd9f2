// The preference store on SQLite: one file in WAL mode, one row per key. A write goes into memory
// and into a list of pending changes, which is then written at once, without waiting for any lock.
// A locked or failing file leaves the changes pending: the next write tries again, and so does the
// store's own thread on a schedule of its own, so the file catches up even if the game writes
// nothing more. Damaged files are moved aside, never wiped; a store with a few bad rows keeps the
// rest and a copy of itself as it was.
#include "engine/store/store.h"
#include "engine/store/store_detail.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

namespace eng {

using store_detail::append_json_string;
using store_detail::kBadRowsNamed;
using store_detail::quoted_key;

namespace {

// "Hold" in ASCII: lets us tell our own file from any other SQLite database.
constexpr std::int64_t kApplicationId = 0x486F6C64;
constexpr std::int64_t kSchemaVersion = 1;

// The value column has no declared type on purpose: with no affinity SQLite keeps every value
// exactly as bound (a REAL column would fold -0.0 and whole floats into integers).
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')),"
    " value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1215261796;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1215261796);

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

// At start-up another copy of the game or a developer's sqlite3 shell may hold the lock for a
// moment; after that nothing waits for it but flush().
constexpr int kOpenBusyMs = 2000;
// How soon the store's thread tries again: a lock is usually let go soon, a failing disk is not.
constexpr std::chrono::milliseconds kLockedRetryFirst{25}, kLockedRetryMax{500};
constexpr std::chrono::milliseconds kFailingRetryFirst{250}, kFailingRetryMax{4000};

std::string in_quotes(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// Errors that say the file's content is bad, as opposed to the file being out of reach.
bool is_damage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Another connection holds the lock: worth trying again later, nothing is wrong with the file.
bool is_busy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string_view column_text(sqlite3_stmt* stmt, int col) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  if (data == nullptr) return {};
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))};
}

bool has_database_header(const std::filesystem::path& file) {
  static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                       'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[sizeof kHeader] = {};
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return true;  // Unreadable is for SQLite to report, not damage.
  std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  // True while a row is ready; rc() tells a clean end (SQLITE_DONE) from an error.
  bool step() {
    if (!ok()) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    rc_ = rc == SQLITE_DONE ? SQLITE_OK : rc;
    return false;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

}  // namespace

// A row whose value does not fit its type: left out of the game and taken out of the file.
struct BadRow {
  std::string key;
  std::string fault;
};

// How a bad row's value reads in the note: short, on one line, whatever it holds.
std::string describe_value(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return fmt::format("the integer {}", sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return fmt::format("the number {}", sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
      std::string_view text = column_text(st, col);
      std::string out = "the text ";
      constexpr std::size_t kShown = 24;
      append_json_string(out, text.substr(0, kShown));
      if (text.size() > kShown) out += "...";
      return out;
    }
    case SQLITE_BLOB: return fmt::format("{} bytes of binary", sqlite3_column_bytes(st, col));
    default: return "no value";
  }
}

// Everything that turns a path into an open connection: checking the file is ours, creating the
// schema on a new file, moving a damaged one aside.
struct StoreOpener {
  enum class Outcome { Ok, Damaged, Failed };
  struct Attempt {
    Outcome outcome;
    std::string reason;
  };

  static Attempt fail(int rc, std::string reason) {
    return {is_damage(rc) ? Outcome::Damaged : Outcome::Failed, std::move(reason)};
  }

  // Called before the failing statement is finalized, while the connection's message still
  // names the fault.
  static Attempt fail_db(const Store& s, int rc) {
    return fail(rc, s.db_ ? sqlite3_errmsg(s.db_) : sqlite3_errstr(rc));
  }

  static Attempt damaged(std::string reason) { return {Outcome::Damaged, std::move(reason)}; }

  // Opens path_ as our store; fills *loaded with its good rows and *bad with the others when
  // given. Anything but Ok leaves no connection behind.
  static Attempt try_open(Store& s, Store::Map* loaded, std::vector<BadRow>* bad, int busy_ms) {
    Attempt a = open_and_check(s, loaded, bad, busy_ms);
    // Closed only here, after every statement of the checks is finalized: a connection closed
    // under a live statement lingers until that statement goes, holding the file that is
    // about to be moved aside, and is lost for good if the statement is never finalized.
    if (a.outcome != Outcome::Ok) s.close_db();
    return a;
  }

  // Every statement it prepares is scoped inside it, so all are finalized when it returns.
  static Attempt open_and_check(Store& s, Store::Map* loaded, std::vector<BadRow>* bad,
                                int busy_ms) {
    std::error_code ec;
    if (s.path_.has_parent_path()) {
      std::filesystem::create_directories(s.path_.parent_path(), ec);
      if (ec) {
        return {Outcome::Failed, fmt::format("cannot create the folder {}: {}",
                                             in_quotes(s.path_.parent_path()), ec.message())};
      }
    }
    // SQLite tidies a -wal file it cannot use, so a file that is plainly not a database is
    // judged before SQLite sees it: what is kept aside must stay as it was found.
    if (auto size = std::filesystem::file_size(s.path_, ec); !ec && size > 0) {
      if (!has_database_header(s.path_)) return {Outcome::Damaged, "it is not a database"};
    }
    int rc = sqlite3_open_v2(s.path_.c_str(), &s.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) return fail_db(s, rc);
    sqlite3_extended_result_codes(s.db_, 1);
    // Until the file has passed its checks, closing must not fold the -wal into it.
    sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(s.db_, busy_ms);
    if (sqlite3_db_readonly(s.db_, "main") == 1) {
      return fail(SQLITE_READONLY, "the file is read-only");
    }

    {
      Statement check(s.db_, "PRAGMA quick_check");
      std::string verdict;
      while (check.step()) {
        if (verdict.empty()) verdict = std::string(column_text(check.get(), 0));
      }
      if (!check.ok()) return fail_db(s, check.rc());
      if (verdict != "ok") return damaged("it failed the integrity check: " + verdict);
    }

    std::int64_t app_id = 0, version = 0, objects = 0;
    {
      Statement q(s.db_,
                  "SELECT (SELECT application_id FROM pragma_application_id),"
                  " (SELECT user_version FROM pragma_user_version),"
                  " (SELECT count(*) FROM sqlite_master)");
      if (!q.step()) return fail_db(s, q.rc());
      app_id = sqlite3_column_int64(q.get(), 0);
      version = sqlite3_column_int64(q.get(), 1);
      objects = sqlite3_column_int64(q.get(), 2);
    }
    bool fresh = app_id == 0 && version == 0 && objects == 0;
    if (!fresh) {
      if (app_id != kApplicationId) return damaged("it is not a Holdrun store");
      if (version != kSchemaVersion) {
        return damaged(
            fmt::format("it has store version {}, this game knows {}", version, kSchemaVersion));
      }
      Statement cols(s.db_, "SELECT group_concat(name, ',') FROM pragma_table_info('prefs')");
      if (!cols.step()) return fail_db(s, cols.rc());
      if (column_text(cols.get(), 0) != "key,type,value") {
        return damaged("its prefs table has the wrong layout");
      }
    }

    {
      Statement wal(s.db_, "PRAGMA journal_mode = WAL");
      while (wal.step()) {
      }
      if (!wal.ok()) return fail_db(s, wal.rc());
    }
    // In WAL mode NORMAL keeps every commit across a killed process; only a power cut can lose
    // the last moments, and even that never corrupts the file.
    rc = sqlite3_exec(s.db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail_db(s, rc);

    if (fresh) {
      rc = sqlite3_exec(s.db_, "BEGIN", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(s.db_, kCreateSchema, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(s.db_, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return fail_db(s, rc);
    }

    if (loaded != nullptr) {
      Attempt a = load_rows(s, *loaded, bad);
      if (a.outcome != Outcome::Ok) return a;
    }

    struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } const prepared[] = {{&s.upsert_, kUpsert},
                          {&s.delete_all_, "DELETE FROM prefs"},
                          {&s.delete_one_, "DELETE FROM prefs WHERE key = ?1"}};
    for (const auto& p : prepared) {
      rc = sqlite3_prepare_v3(s.db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
      if (rc != SQLITE_OK) return fail_db(s, rc);
    }
    sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    s.remember_file_identity();
    return {Outcome::Ok, {}};
  }

  // Reads one row's value; the fault is empty when it fits its type.
  static std::string read_value(sqlite3_stmt* st, Store::Value* v) {
    std::string_view type = column_text(st, 1);
    int storage = sqlite3_column_type(st, 2);
    if (type == "int") {
      v->type = StoreType::Int;
      if (storage != SQLITE_INTEGER) return describe_value(st, 2) + " where an int belongs";
      std::int64_t i = sqlite3_column_int64(st, 2);
      if (i < std::numeric_limits<std::int32_t>::min() ||
          i > std::numeric_limits<std::int32_t>::max()) {
        return describe_value(st, 2) + ", beyond what an int holds";
      }
      v->i = static_cast<std::int32_t>(i);
      return {};
    }
    if (type == "float") {
      v->type = StoreType::Float;
      if (storage == SQLITE_FLOAT) {
        double d = sqlite3_column_double(st, 2);
        // Only a hand-edited file holds a REAL beyond float range.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
          return describe_value(st, 2) + ", beyond what a float holds";
        }
        v->f = static_cast<float>(d);
        return {};
      }
      if (storage == SQLITE_INTEGER) {
        // A NaN, which SQLite cannot hold as a REAL, is kept as its bit pattern; any other
        // whole number is one typed in by hand and means itself.
        std::int64_t i = sqlite3_column_int64(st, 2);
        float f = static_cast<float>(i);
        if (i >= 0 && i <= 0xFFFFFFFF) {
          auto bits = static_cast<std::uint32_t>(i);
          float nan = 0.0f;
          std::memcpy(&nan, &bits, sizeof bits);
          if (std::isnan(nan)) f = nan;
        }
        v->f = f;
        return {};
      }
      return describe_value(st, 2) + " where a float belongs";
    }
    if (type == "text") {
      v->type = StoreType::Text;
      if (storage != SQLITE_TEXT) return describe_value(st, 2) + " where a text belongs";
      v->text = std::string(column_text(st, 2));
      return {};
    }
    std::string out = "the type ";
    append_json_string(out, type);
    return out + ", which is none of int, float and text";
  }

  static Attempt load_rows(Store& s, Store::Map& out, std::vector<BadRow>* bad) {
    out.clear();
    Statement rows(s.db_, "SELECT key, type, value FROM prefs");
    while (rows.step()) {
      sqlite3_stmt* st = rows.get();
      std::string key(column_text(st, 0));
      Store::Value v;
      std::string fault = read_value(st, &v);
      if (!fault.empty()) {
        if (bad != nullptr) bad->push_back({std::move(key), std::move(fault)});
        continue;
      }
      out.insert_or_assign(std::move(key), std::move(v));
    }
    if (!rows.ok()) return fail_db(s, rows.rc());
    return {Outcome::Ok, {}};
  }

  // The first free "<name>.damaged-N": none of its three files may exist yet.
  static std::filesystem::path free_damaged_name(const std::filesystem::path& file) {
    std::error_code ec;
    auto taken = [&](const std::filesystem::path& p) {
      return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
    };
    for (int n = 1;; ++n) {
      std::filesystem::path candidate = file.string() + ".damaged-" + std::to_string(n);
      if (!taken(candidate) && !taken(candidate.string() + "-wal") &&
          !taken(candidate.string() + "-shm")) {
        return candidate;
      }
    }
  }

  static bool move_aside(const std::filesystem::path& file, std::filesystem::path* kept,
                         std::string* error) {
    std::error_code ec;
    std::filesystem::path candidate = free_damaged_name(file);
    std::filesystem::rename(file, candidate, ec);
    if (ec) {
      *error =
          fmt::format("it could not be moved aside to {}: {}", in_quotes(candidate), ec.message());
      return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = file.string() + suffix;
      if (std::filesystem::symlink_status(side, ec).type() !=
          std::filesystem::file_type::not_found) {
        std::filesystem::rename(side, candidate.string() + suffix, ec);
      }
    }
    *kept = candidate;
    return true;
  }

  // Opens path_, moving a damaged file aside once. On failure *note holds the reason; on success
  // it holds the damage note, if there was one.
  static bool connect(Store& s, Store::Map* loaded, std::vector<BadRow>* bad, int busy_ms,
                      std::string* note) {
    Attempt first = try_open(s, loaded, bad, busy_ms);
    if (first.outcome == Outcome::Ok) return true;
    if (bad != nullptr) bad->clear();
    if (first.outcome == Outcome::Failed) {
      *note = fmt::format("store file {} cannot be opened: {}", in_quotes(s.path_), first.reason);
      return false;
    }
    std::filesystem::path kept;
    std::string move_error;
    if (!move_aside(s.path_, &kept, &move_error)) {
      *note = fmt::format("store file {} is damaged ({}), and {}", in_quotes(s.path_), first.reason,
                          move_error);
      return false;
    }
    *note = fmt::format(
        "store file {} was damaged ({}); it is kept as {} and a fresh store "
        "was started",
        in_quotes(s.path_), first.reason, in_quotes(kept));
    Attempt second = try_open(s, loaded, bad, busy_ms);
    if (second.outcome == Outcome::Ok) return true;
    *note += fmt::format(", but that failed too: {}", second.reason);
    return false;
  }

  // Keeps a copy of the file as it is, bad rows and all, then takes the bad rows out of it so
  // the next start is clean. The copy comes first: without one the rows stay where they are.
  static std::string set_bad_rows_aside(Store& s, const std::vector<BadRow>& bad) {
    std::string rows;
    for (std::size_t i = 0; i < bad.size() && i < kBadRowsNamed; ++i) {
      rows += fmt::format("{}key {} holds {}", i == 0 ? "" : "; ", quoted_key(bad[i].key),
                          bad[i].fault);
    }
    if (bad.size() > kBadRowsNamed)
      rows += fmt::format("; and {} more", bad.size() - kBadRowsNamed);
    const std::string count =
        bad.size() == 1 ? "1 bad row" : fmt::format("{} bad rows", bad.size());
    const char* what = bad.size() == 1 ? "it" : "they";
    const char* stays = bad.size() == 1 ? "it stays" : "they stay";

    std::filesystem::path copy = free_damaged_name(s.path_);
    std::string copy_error;
    {
      // A consistent copy that holds what the -wal holds too, in a single file.
      Statement vacuum(s.db_, "VACUUM INTO ?1");
      if (vacuum.ok()) {
        sqlite3_bind_text(vacuum.get(), 1, copy.c_str(), -1, SQLITE_TRANSIENT);
        vacuum.step();
      }
      if (!vacuum.ok()) copy_error = sqlite3_errmsg(s.db_);
    }
    if (!copy_error.empty()) {
      return fmt::format(
          "store file {} has {}, which the game leaves out ({}); {} in the file, since "
          "no copy of it could be made as {}: {}",
          in_quotes(s.path_), count, rows, stays, in_quotes(copy), copy_error);
    }
    std::string delete_error;
    int rc = sqlite3_exec(s.db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < bad.size(); ++i) {
      const std::string& key = bad[i].key;
      sqlite3_reset(s.delete_one_);
      sqlite3_bind_text(s.delete_one_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      rc = sqlite3_step(s.delete_one_);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      sqlite3_reset(s.delete_one_);
      sqlite3_clear_bindings(s.delete_one_);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(s.db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      delete_error = sqlite3_errmsg(s.db_);
      sqlite3_exec(s.db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return fmt::format(
          "store file {} has {}, which the game leaves out ({}); the file as it was is "
          "kept as {}, but {} could not be taken out of it: {}",
          in_quotes(s.path_), count, rows, in_quotes(copy), what, delete_error);
    }
    return fmt::format(
        "store file {} had {}, which the game left out and took out of the file ({}); the "
        "file as it was is kept as {}",
        in_quotes(s.path_), count, rows, in_quotes(copy));
  }
};

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, std::string* report) {
  std::unique_ptr<Store> s(new Store());
  s->path_ = file;
  s->on_disk_ = true;
  std::string note;
  std::vector<BadRow> bad;
  bool ok = StoreOpener::connect(*s, &s->values_, &bad, kOpenBusyMs, &note);
  if (ok && !bad.empty()) {
    std::string rows_note = StoreOpener::set_bad_rows_aside(*s, bad);
    note = note.empty() ? rows_note : note + "; " + rows_note;
  }
  if (report != nullptr) *report = note;
  if (!ok) return nullptr;
  sqlite3_busy_timeout(s->db_, 0);
  s->mirror_ = s->values_;
  return s;
}

std::filesystem::path Store::default_path() {
  std::filesystem::path tail = std::filesystem::path("holdrun") / "store.sqlite";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / tail;
  }
  std::filesystem::path home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  return home / ".local" / "share" / tail;
}

Store::~Store() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (on_disk_) {
    deliver_notes();
    bool saved = false;
    {
      std::lock_guard io(io_mutex_);
      saved = try_write(std::chrono::milliseconds(0));
    }
    std::vector<std::string> keys = unsaved_keys();
    if (saved) {
      deliver_notes();
    } else if (!told_since_write_ && !keys.empty()) {
      std::string names;
      for (std::size_t i = 0; i < keys.size() && i < kBadRowsNamed; ++i) {
        names += (i == 0 ? "" : ", ") + quoted_key(keys[i]);
      }
      if (keys.size() > kBadRowsNamed) {
        names += fmt::format(" and {} more", keys.size() - kBadRowsNamed);
      }
      report_error(fmt::format("store file {} was closed with {} unsaved: {}", in_quotes(path_),
                               keys.size() == 1 ? "1 key" : fmt::format("{} keys", keys.size()),
                               names));
    }
  }
  close_db();
}

void Store::close_db() {
  for (sqlite3_stmt** st : {&upsert_, &delete_all_, &delete_one_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  // Every statement is finalized by now. close_v2 rather than close only so that one we missed
  // would delay the close until it is finalized, where close would leave the connection open.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Store::persist() {
  told_since_write_ = false;
  {
    // The store's thread holds this only for one try that never waits for the file's lock.
    std::lock_guard io(io_mutex_);
    try_write(std::chrono::milliseconds(0));
  }
  deliver_notes();
}

bool Store::flush(std::chrono::milliseconds budget) {
  if (!on_disk_) return true;
  bool saved = false;
  {
    std::lock_guard io(io_mutex_);
    saved = try_write(std::max(budget, std::chrono::milliseconds(0)));
  }
  deliver_notes();
  told_since_write_ = true;
  return saved;
}

// One try at bringing the file level with memory; `wait` is how long it may wait for a lock
// another process holds. True when nothing is left unsaved.
bool Store::try_write(std::chrono::milliseconds wait) {
  auto left_over = [&] { return !pending_.empty() || pending_erase_seq_ != 0; };
  {
    std::lock_guard lock(mutex_);
    if (!left_over() && !rewrite_needed_) return true;
  }
  const int wait_ms = static_cast<int>(
      std::min<std::chrono::milliseconds::rep>(wait.count(), std::numeric_limits<int>::max()));
  if (db_ != nullptr) sqlite3_busy_timeout(db_, wait_ms);

  std::string first_error;
  Outcome outcome = Outcome::Failed;
  if (!rewrite_needed_) {
    // SQLite goes on writing into a file that was unlinked under it, so only a look at the
    // path tells us those writes would be lost.
    if (db_ == nullptr || !file_still_ours()) {
      first_error = "the file was removed or replaced while the game ran";
    } else {
      Batch batch;
      {
        std::lock_guard lock(mutex_);
        batch.erase_seq = pending_erase_seq_;
        batch.changes = pending_;
      }
      outcome = write_batch(batch, &first_error);
      if (outcome == Outcome::Written) {
        std::lock_guard lock(mutex_);
        if (batch.erase_seq != 0 && batch.erase_seq == pending_erase_seq_) {
          pending_erase_seq_ = 0;
        }
        for (const auto& [key, change] : batch.changes) {
          auto it = pending_.find(key);
          if (it != pending_.end() && it->second.seq == change.seq) pending_.erase(it);
        }
      }
    }
    // Anything but a held lock may have cost the file more than this write: it is brought
    // level with memory as a whole.
    if (outcome == Outcome::Failed) rewrite_needed_ = true;
  }

  std::string rewrite_error;
  if (rewrite_needed_) {
    {
      std::lock_guard lock(mutex_);
      mark_everything_pending();
    }
    if (reconnect(wait, &rewrite_error)) {
      sqlite3_busy_timeout(db_, wait_ms);
      Batch batch;
      {
        std::lock_guard lock(mutex_);
        batch.erase_seq = pending_erase_seq_;
        batch.changes = pending_;
      }
      outcome = write_batch(batch, &rewrite_error);
      if (outcome == Outcome::Written) {
        rewrite_needed_ = false;
        std::lock_guard lock(mutex_);
        if (batch.erase_seq == pending_erase_seq_) pending_erase_seq_ = 0;
        for (const auto& [key, change] : batch.changes) {
          auto it = pending_.find(key);
          if (it != pending_.end() && it->second.seq == change.seq) pending_.erase(it);
        }
      }
    } else {
      outcome = Outcome::Failed;
    }
  }
  if (db_ != nullptr) sqlite3_busy_timeout(db_, 0);

  std::lock_guard lock(mutex_);
  const FileState before = state_;
  if (outcome == Outcome::Written) {
    if (!first_error.empty() && before == FileState::Ok) {
      note(fmt::format("store file {}: {}; it was written anew with all {} keys", in_quotes(path_),
                       first_error, mirror_.size()));
    } else if (before == FileState::Failing) {
      note(fmt::format("store file {} is written again, with all {} keys", in_quotes(path_),
                       mirror_.size()));
    } else if (before == FileState::Locked) {
      note(
          fmt::format("store file {} is written again: the changes that waited for its "
                      "lock are in it",
                      in_quotes(path_)));
    }
    state_ = FileState::Ok;
    retries_ = 0;
  } else if (outcome == Outcome::Locked && !rewrite_needed_) {
    if (before == FileState::Ok) {
      note(
          fmt::format("store file {} is locked by another program; changes wait in memory "
                      "and are written as soon as it lets go",
                      in_quotes(path_)));
    }
    state_ = FileState::Locked;
  } else {
    if (before != FileState::Failing) {
      std::string why = first_error.empty() ? rewrite_error : first_error + "; " + rewrite_error;
      note(
          fmt::format("store file {} cannot be written ({}); changes are kept in memory "
                      "until it can be",
                      in_quotes(path_), why));
    }
    state_ = FileState::Failing;
  }

  if (!left_over()) {
    retry_at_.reset();
    return true;
  }
  if (state_ == FileState::Ok) {
    // Written while this try was under way: the next one takes it.
    retry_in(std::chrono::milliseconds(0));
  } else {
    const bool locked = state_ == FileState::Locked;
    const auto first = locked ? kLockedRetryFirst : kFailingRetryFirst;
    const auto most = locked ? kLockedRetryMax : kFailingRetryMax;
    const int doublings = std::min(retries_, 16);
    retry_in(std::min(most, first * (1 << doublings)));
    ++retries_;
  }
  return false;
}

// Writes one batch as a single transaction; nothing of it lands unless all of it does.
Store::Outcome Store::write_batch(const Batch& batch, std::string* error) {
  int rc = SQLITE_OK;
  std::string row_error;
  // A single change needs no transaction of its own: the statement commits by itself.
  const bool single = batch.erase_seq == 0 && batch.changes.size() == 1;
  if (!single) rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && batch.erase_seq != 0) {
    sqlite3_reset(delete_all_);
    rc = sqlite3_step(delete_all_);
    sqlite3_reset(delete_all_);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  for (auto it = batch.changes.begin(); rc == SQLITE_OK && it != batch.changes.end(); ++it) {
    const auto& [key, change] = *it;
    if (change.value) {
      rc = write_row(key, *change.value, &row_error);
    } else if (batch.erase_seq == 0) {
      rc = delete_row(key, &row_error);
    }
  }
  if (rc == SQLITE_OK && !single) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return Outcome::Written;
  *error = row_error.empty() ? sqlite3_errmsg(db_) : row_error;
  if (!single && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return is_busy(rc) ? Outcome::Locked : Outcome::Failed;
}

int Store::write_row(std::string_view key, const Value& value, std::string* error) {
  sqlite3_stmt* st = upsert_;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  // A null pointer would bind SQL NULL, and the empty key is a key like any other.
  sqlite3_bind_text(st, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                    SQLITE_STATIC);
  sqlite3_bind_text(st, 2, store_type_name(value.type), -1, SQLITE_STATIC);
  switch (value.type) {
    case StoreType::Int: sqlite3_bind_int(st, 3, value.i); break;
    case StoreType::Float:
      if (std::isnan(value.f)) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value.f, sizeof bits);
        sqlite3_bind_int64(st, 3, bits);
      } else {
        sqlite3_bind_double(st, 3, static_cast<double>(value.f));
      }
      break;
    case StoreType::Text:
      sqlite3_bind_text(st, 3, value.text.data(), static_cast<int>(value.text.size()),
                        SQLITE_STATIC);
      break;
    case StoreType::Erase: break;
  }
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) *error = sqlite3_errmsg(db_);
  sqlite3_reset(st);
  // The key and text buffers are only borrowed.
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Store::delete_row(std::string_view key, std::string* error) {
  sqlite3_stmt* st = delete_one_;
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                    SQLITE_STATIC);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) *error = sqlite3_errmsg(db_);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens the path afresh: the old connection may belong to a file that is gone or replaced.
bool Store::reconnect(std::chrono::milliseconds wait, std::string* error) {
  // A checkpoint on close would delete the -wal that now sits beside someone else's file.
  if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  close_db();
  std::string connect_note;
  const int wait_ms = static_cast<int>(
      std::min<std::chrono::milliseconds::rep>(wait.count(), std::numeric_limits<int>::max()));
  if (!StoreOpener::connect(*this, nullptr, nullptr, wait_ms, &connect_note)) {
    *error = connect_note;
    return false;
  }
  if (!connect_note.empty()) {
    std::lock_guard lock(mutex_);
    note(connect_note);
  }
  return true;
}

// The whole store becomes pending, behind an erase: what a rewrite puts in the file.
void Store::mark_everything_pending() {
  std::uint64_t seq = ++seq_;
  for (auto& [key, change] : pending_) change.seq = seq;
  for (const auto& [key, value] : mirror_) pending_.insert_or_assign(key, Change{value, seq});
  pending_erase_seq_ = seq;
}

void Store::remember_file_identity() {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    file_dev_ = static_cast<std::uint64_t>(st.st_dev);
    file_ino_ = static_cast<std::uint64_t>(st.st_ino);
  }
}

bool Store::file_still_ours() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return false;
  return static_cast<std::uint64_t>(st.st_dev) == file_dev_ &&
         static_cast<std::uint64_t>(st.st_ino) == file_ino_;
}

// With mutex_ held. The thread starts with the first try that leaves something behind.
void Store::retry_in(std::chrono::milliseconds delay) {
  if (stopping_) return;
  retry_at_ = std::chrono::steady_clock::now() + delay;
  if (!worker_.joinable()) worker_ = std::thread([this] { worker_loop(); });
  wake_.notify_one();
}

void Store::worker_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!retry_at_) {
      wake_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < *retry_at_) {
      wake_.wait_until(lock, *retry_at_);
      continue;
    }
    retry_at_.reset();
    lock.unlock();
    {
      std::lock_guard io(io_mutex_);
      try_write(std::chrono::milliseconds(0));
    }
    lock.lock();
  }
}

}  // namespace eng
