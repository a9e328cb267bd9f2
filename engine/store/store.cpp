// The preference store on SQLite: one file in WAL mode, one row per key, every write its own
// autocommitted statement. Damaged files are moved aside, never wiped; write failures keep the
// value in memory and the next write rewrites the whole file.
#include "engine/store/store.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

namespace eng {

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

std::string in_quotes(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// Errors that say the file's content is bad, as opposed to the file being out of reach.
bool is_damage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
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

void append_json_string(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    auto cont = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        unsigned c = byte(i);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // Pass valid UTF-8 through; a stray byte becomes U+FFFD so the dump always parses.
        std::size_t len = 0;
        unsigned b1 = byte(i + 1);
        if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2) &&
                   !(c == 0xE0 && b1 < 0xA0) && !(c == 0xED && b1 > 0x9F)) {
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
                   !(c == 0xF0 && b1 < 0x90) && !(c == 0xF4 && b1 > 0x8F)) {
            len = 4;
        }
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    out += '"';
}

std::string float_json(float f) {
    if (!std::isfinite(f)) return "null";
    return fmt::format("{}", f);
}

}  // namespace

const char* store_type_name(StoreType type) {
    switch (type) {
        case StoreType::Int: return "int";
        case StoreType::Float: return "float";
        case StoreType::Text: return "text";
        case StoreType::Erase: return "erase";
    }
    return "?";
}

std::string StoreEntry::value_json() const {
    switch (type) {
        case StoreType::Int: return fmt::format("{}", int_value);
        case StoreType::Float: return float_json(float_value);
        case StoreType::Text: {
            std::string out;
            append_json_string(out, text_value);
            return out;
        }
        case StoreType::Erase: break;
    }
    return "null";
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

    // Opens path_ as our store; fills *loaded with its rows when given. Anything but Ok leaves no
    // connection behind.
    static Attempt try_open(Store& s, Store::Map* loaded) {
        Attempt a = open_and_check(s, loaded);
        // Closed only here, after every statement of the checks is finalized: a connection closed
        // under a live statement lingers until that statement goes, holding the file that is
        // about to be moved aside, and is lost for good if the statement is never finalized.
        if (a.outcome != Outcome::Ok) s.close_db();
        return a;
    }

    // Every statement it prepares is scoped inside it, so all are finalized when it returns.
    static Attempt open_and_check(Store& s, Store::Map* loaded) {
        std::error_code ec;
        if (s.path_.has_parent_path()) {
            std::filesystem::create_directories(s.path_.parent_path(), ec);
            if (ec) {
                return {Outcome::Failed,
                        fmt::format("cannot create the folder {}: {}",
                                    in_quotes(s.path_.parent_path()), ec.message())};
            }
        }
        // SQLite tidies a -wal file it cannot use, so a file that is plainly not a database is
        // judged before SQLite sees it: what is kept aside must stay as it was found.
        if (auto size = std::filesystem::file_size(s.path_, ec); !ec && size > 0) {
            if (!has_database_header(s.path_)) return {Outcome::Damaged, "it is not a database"};
        }
        int rc = sqlite3_open_v2(s.path_.c_str(), &s.db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail_db(s, rc);
        sqlite3_extended_result_codes(s.db_, 1);
        // Until the file has passed its checks, closing must not fold the -wal into it.
        sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Another copy of the game or a developer's sqlite3 shell may hold the lock for a moment.
        sqlite3_busy_timeout(s.db_, 2000);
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
                return damaged(fmt::format("it has store version {}, this game knows {}",
                                           version, kSchemaVersion));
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
            Attempt a = load_rows(s, *loaded);
            if (a.outcome != Outcome::Ok) return a;
        }

        rc = sqlite3_prepare_v3(s.db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &s.upsert_, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_prepare_v3(s.db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT,
                                    &s.delete_all_, nullptr);
        }
        if (rc != SQLITE_OK) return fail_db(s, rc);
        sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        s.remember_file_identity();
        return {Outcome::Ok, {}};
    }

    static Attempt load_rows(Store& s, Store::Map& out) {
        out.clear();
        Statement rows(s.db_, "SELECT key, type, value FROM prefs");
        while (rows.step()) {
            sqlite3_stmt* st = rows.get();
            std::string key(column_text(st, 0));
            std::string_view type = column_text(st, 1);
            int storage = sqlite3_column_type(st, 2);
            Store::Value v;
            bool good = false;
            if (type == "int" && storage == SQLITE_INTEGER) {
                std::int64_t i = sqlite3_column_int64(st, 2);
                good = i >= std::numeric_limits<std::int32_t>::min() &&
                       i <= std::numeric_limits<std::int32_t>::max();
                v.type = StoreType::Int;
                v.i = static_cast<std::int32_t>(i);
            } else if (type == "float" && storage == SQLITE_FLOAT) {
                double d = sqlite3_column_double(st, 2);
                // Only a hand-edited file holds a REAL beyond float range.
                good = !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
                v.type = StoreType::Float;
                v.f = good ? static_cast<float>(d) : 0.0f;
            } else if (type == "float" && storage == SQLITE_INTEGER) {
                // A NaN, which SQLite cannot hold as a REAL, kept as its bit pattern.
                std::int64_t bits = sqlite3_column_int64(st, 2);
                good = bits >= 0 && bits <= 0xFFFFFFFF;
                auto u = static_cast<std::uint32_t>(bits);
                v.type = StoreType::Float;
                std::memcpy(&v.f, &u, sizeof u);
            } else if (type == "text" && storage == SQLITE_TEXT) {
                v.type = StoreType::Text;
                v.text = std::string(column_text(st, 2));
                good = true;
            }
            if (!good) {
                return damaged(fmt::format("the value of key {} does not fit its type {}",
                                           in_quotes(key), std::string(type)));
            }
            out.insert_or_assign(std::move(key), std::move(v));
        }
        if (!rows.ok()) return fail_db(s, rows.rc());
        return {Outcome::Ok, {}};
    }

    // The first free "<name>.damaged-N": none of its three files may exist yet.
    static bool move_aside(const std::filesystem::path& file, std::filesystem::path* kept,
                           std::string* error) {
        std::error_code ec;
        auto taken = [&](const std::filesystem::path& p) {
            return std::filesystem::symlink_status(p, ec).type() !=
                   std::filesystem::file_type::not_found;
        };
        for (int n = 1;; ++n) {
            std::filesystem::path candidate = file.string() + ".damaged-" + std::to_string(n);
            if (taken(candidate) || taken(candidate.string() + "-wal") ||
                taken(candidate.string() + "-shm")) {
                continue;
            }
            std::filesystem::rename(file, candidate, ec);
            if (ec) {
                *error = fmt::format("it could not be moved aside to {}: {}", in_quotes(candidate),
                                     ec.message());
                return false;
            }
            for (const char* suffix : {"-wal", "-shm"}) {
                std::filesystem::path side = file.string() + suffix;
                if (taken(side)) std::filesystem::rename(side, candidate.string() + suffix, ec);
            }
            *kept = candidate;
            return true;
        }
    }

    // Opens path_, moving a damaged file aside once. On failure *note holds the reason; on success
    // it holds the damage note, if there was one.
    static bool connect(Store& s, Store::Map* loaded, std::string* note) {
        Attempt first = try_open(s, loaded);
        if (first.outcome == Outcome::Ok) return true;
        if (first.outcome == Outcome::Failed) {
            *note =
                fmt::format("store file {} cannot be opened: {}", in_quotes(s.path_), first.reason);
            return false;
        }
        std::filesystem::path kept;
        std::string move_error;
        if (!move_aside(s.path_, &kept, &move_error)) {
            *note = fmt::format("store file {} is damaged ({}), and {}", in_quotes(s.path_),
                                first.reason, move_error);
            return false;
        }
        *note = fmt::format(
            "store file {} was damaged ({}); it is kept as {} and a fresh store "
            "was started",
            in_quotes(s.path_), first.reason, in_quotes(kept));
        Attempt second = try_open(s, loaded);
        if (second.outcome == Outcome::Ok) return true;
        *note += fmt::format(", but that failed too: {}", second.reason);
        return false;
    }
};

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, std::string* report) {
    std::unique_ptr<Store> s(new Store());
    s->path_ = file;
    s->on_disk_ = true;
    std::string note;
    bool ok = StoreOpener::connect(*s, &s->values_, &note);
    if (report != nullptr) *report = note;
    if (!ok) return nullptr;
    return s;
}

std::unique_ptr<Store> Store::open_in_memory() { return std::unique_ptr<Store>(new Store()); }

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

Store::~Store() { close_db(); }

void Store::close_db() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_all_);
    upsert_ = nullptr;
    delete_all_ = nullptr;
    // Every statement is finalized by now. close_v2 rather than close only so that one we missed
    // would delay the close until it is finalized, where close would leave the connection open.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

const Store::Value* Store::find(std::string_view key, StoreType type) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != type) return nullptr;
    return &it->second;
}

std::int32_t Store::get_int(std::string_view key, std::int32_t def) const {
    const Value* v = find(key, StoreType::Int);
    return v ? v->i : def;
}

float Store::get_float(std::string_view key) const {
    const Value* v = find(key, StoreType::Float);
    return v ? v->f : 0.0f;
}

std::string Store::get_text(std::string_view key, std::string_view def) const {
    const Value* v = find(key, StoreType::Text);
    return v ? v->text : std::string(def);
}

bool Store::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Store::set_int(std::string_view key, std::int32_t value) {
    Value v;
    v.type = StoreType::Int;
    v.i = value;
    write(key, std::move(v));
}

void Store::set_float(std::string_view key, float value) {
    Value v;
    v.type = StoreType::Float;
    v.f = value;
    write(key, std::move(v));
}

void Store::set_text(std::string_view key, std::string_view value) {
    Value v;
    v.type = StoreType::Text;
    v.text = std::string(value);
    write(key, std::move(v));
}

void Store::write(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    const Value& v = it->second;
    persist([&](std::string* error) { return write_row(key, v, error); });
    if (observer_) {
        StoreEntry e{std::string(key), v.type, v.i, v.f, v.text};
        observer_(e);
    }
}

void Store::erase_all() {
    values_.clear();
    persist([&](std::string* error) {
        sqlite3_reset(delete_all_);
        int rc = sqlite3_step(delete_all_);
        sqlite3_reset(delete_all_);
        if (rc == SQLITE_DONE) return true;
        *error = sqlite3_errmsg(db_);
        return false;
    });
    if (observer_) observer_(StoreEntry{{}, StoreType::Erase, 0, 0.0f, {}});
}

bool Store::write_row(std::string_view key, const Value& value, std::string* error) {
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
    sqlite3_reset(st);
    // The key and text buffers are only borrowed.
    sqlite3_clear_bindings(st);
    if (rc == SQLITE_DONE) return true;
    *error = sqlite3_errmsg(db_);
    return false;
}

void Store::persist(const std::function<bool(std::string*)>& row_op) {
    if (!on_disk_) return;
    if (in_sync_) {
        std::string error;
        bool file_ok = file_still_ours();
        if (file_ok && db_ != nullptr && row_op(&error)) return;
        if (!file_ok) error = "the file was removed or replaced while the game ran";
        // The file may have lost more than this write, so bring it level with memory as a whole.
        std::string rewrite_error;
        if (rewrite_file(&rewrite_error)) {
            report_error(fmt::format("store file {}: {}; it was written anew with all {} keys",
                                     in_quotes(path_), error, values_.size()));
            return;
        }
        in_sync_ = false;
        report_error(
            fmt::format("store file {} cannot be written ({}; {}); changes are kept in "
                        "memory until it can be",
                        in_quotes(path_), error, rewrite_error));
        return;
    }
    std::string rewrite_error;
    if (rewrite_file(&rewrite_error)) {
        in_sync_ = true;
        report_error(fmt::format("store file {} is written again, with all {} keys",
                                 in_quotes(path_), values_.size()));
    }
}

bool Store::rewrite_file(std::string* error) {
    // The old connection may belong to a file that is gone or replaced; a checkpoint on close would
    // then delete the -wal that now sits beside someone else's file.
    if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    close_db();
    std::string note;
    if (!StoreOpener::connect(*this, nullptr, &note)) {
        *error = note;
        return false;
    }
    if (!note.empty()) report_error(note);
    auto fail = [&] {
        *error = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    sqlite3_reset(delete_all_);
    int rc = sqlite3_step(delete_all_);
    sqlite3_reset(delete_all_);
    if (rc != SQLITE_DONE) return fail();
    for (const auto& [key, value] : values_) {
        std::string row_error;
        if (!write_row(key, value, &row_error)) return fail();
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    return true;
}

void Store::remember_file_identity() {
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        file_dev_ = static_cast<std::uint64_t>(st.st_dev);
        file_ino_ = static_cast<std::uint64_t>(st.st_ino);
    }
}

// SQLite goes on writing into a file that was unlinked under it, so only a look at the path
// tells us those writes would be lost.
bool Store::file_still_ours() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return false;
    return static_cast<std::uint64_t>(st.st_dev) == file_dev_ &&
           static_cast<std::uint64_t>(st.st_ino) == file_ino_;
}

void Store::report_error(std::string_view text) const {
    if (error_handler_) {
        error_handler_(text);
    } else {
        fmt::print(stderr, "{}\n", text);
    }
}

std::vector<StoreEntry> Store::entries() const {
    std::vector<StoreEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back(StoreEntry{key, v.type, v.i, v.f, v.text});
    return out;
}

std::string Store::to_json() const {
    std::string out = "{";
    bool first = true;
    for (const StoreEntry& e : entries()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, e.key);
        out += ':';
        out += e.value_json();
    }
    out += '}';
    return out;
}

void Store::set_observer(std::function<void(const StoreEntry&)> observer) {
    observer_ = std::move(observer);
}

void Store::set_error_handler(std::function<void(std::string_view)> handler) {
    error_handler_ = std::move(handler);
}

}  // namespace eng
