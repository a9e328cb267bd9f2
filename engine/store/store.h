// The key-value preference store: everything the game remembers between launches.
// Game code reads and writes single keys (ints, floats, texts); the app opens the store once at
// start-up (from --store or the default path) and hands it to the game. Reads come from memory;
// every write goes to the SQLite file at once, so the game never has to flush and a killed
// process loses nothing it wrote. Used from one thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Erase appears only in what the observer is told: erase_all() reports one entry of this type with
// an empty key (the empty key is a legal key too, so the type is what tells the two apart).
enum class StoreType { Int, Float, Text, Erase };

// "int", "float", "text" or "erase": the names the trace and the file's type column use.
const char* store_type_name(StoreType type);

struct StoreEntry {
    std::string key;
    StoreType type = StoreType::Int;
    std::int32_t int_value = 0;
    float float_value = 0.0f;
    std::string text_value;

    // The value as JSON text: a number, a string, or null (for an erase, or a float that JSON
    // cannot hold: NaN and the infinities).
    std::string value_json() const;
};

class Store {
public:
    // Opens (creating the directory and file if missing) the store at `file`. A file that is not a
    // store of ours is never wiped: it is renamed to "<name>.damaged-N" (with its -wal and -shm
    // files), a one-line note naming both files and the fault goes into *report, and a fresh store
    // starts at `file`. Returns nullptr, with the reason in *report, when no store can be opened
    // there at all (no permission, the path is a directory, ...). *report is empty after a clean
    // open; `report` may be null.
    static std::unique_ptr<Store> open(const std::filesystem::path& file, std::string* report);

    // A store that lives in memory only, for tests and for running without a writable disk.
    static std::unique_ptr<Store> open_in_memory();

    // $XDG_DATA_HOME/holdrun/store.sqlite, else ~/.local/share/holdrun/store.sqlite.
    static std::filesystem::path default_path();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A key stored with another type reads as the default (0.0 for floats, which take none).
    std::int32_t get_int(std::string_view key, std::int32_t def = 0) const;
    float get_float(std::string_view key) const;
    std::string get_text(std::string_view key, std::string_view def = "") const;
    bool has_key(std::string_view key) const;

    // Writing a key with a new type replaces both its type and its value.
    void set_int(std::string_view key, std::int32_t value);
    void set_float(std::string_view key, float value);
    void set_text(std::string_view key, std::string_view value);
    void erase_all();

    // Sorted by key (byte order).
    std::vector<StoreEntry> entries() const;
    // The whole store as one compact JSON object, key -> value, keys sorted.
    std::string to_json() const;

    // Called after every write, with the new value (see StoreType::Erase for erase_all).
    void set_observer(std::function<void(const StoreEntry&)> observer);
    // Called when a write could not reach the file (disk full, file or folder removed), and once
    // more when the file has caught up again. The value is kept in memory either way, and the next
    // write retries by rewriting the whole store. Without a handler these notes go to stderr.
    void set_error_handler(std::function<void(std::string_view)> handler);

    // Empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }
    // False while writes stay in memory only because the file could not be written.
    bool in_sync() const { return in_sync_; }

private:
    struct Value {
        StoreType type = StoreType::Int;
        std::int32_t i = 0;
        float f = 0.0f;
        std::string text;
    };
    using Map = std::map<std::string, Value, std::less<>>;

    Store() = default;

    const Value* find(std::string_view key, StoreType type) const;
    void write(std::string_view key, Value value);
    void persist(const std::function<bool(std::string*)>& row_op);
    bool write_row(std::string_view key, const Value& value, std::string* error);
    bool rewrite_file(std::string* error);
    bool file_still_ours() const;
    void remember_file_identity();
    void close_db();
    void report_error(std::string_view text) const;

    friend struct StoreOpener;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    bool on_disk_ = false;
    bool in_sync_ = true;
    std::uint64_t file_dev_ = 0;
    std::uint64_t file_ino_ = 0;
    Map values_;
    std::function<void(const StoreEntry&)> observer_;
    std::function<void(std::string_view)> error_handler_;
};

}  // namespace eng
