// The key-value preference store: everything the game remembers between launches.
// Game code reads and writes single keys (ints, floats, texts); the app opens the store once at
// start-up (from --store or the default path) and hands it to the game. Reads come from memory.
// Every write is tried on the file at once, never waiting for another process's lock: when one
// holds it, the value stays in memory and a background thread of the store's own retries until it
// lands, so a frame never stalls on the lock and a killed process loses only what was still
// waiting. Callers use the store from one thread only; the observer and the error handler are
// called on that thread, never on the store's own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
  // starts at `file`. A store of ours with a few bad rows (a value that does not fit its type)
  // stays where it is and keeps every good row: a copy of the file as it was is made as
  // "<name>.damaged-N", the bad rows are taken out of the file, and the one-line note in *report
  // names the copy and each bad row by key and fault. Returns nullptr, with the reason in
  // *report, when no store can be opened there at all (no permission, the path is a directory,
  // ...). *report is empty after a clean open; `report` may be null. Waits up to 2 s for a lock
  // another process holds; nothing after the open ever waits for one except flush().
  static std::unique_ptr<Store> open(const std::filesystem::path& file, std::string* report);

  // A store that lives in memory only, for tests and for running without a writable disk.
  static std::unique_ptr<Store> open_in_memory();

  // $XDG_DATA_HOME/holdrun/store.sqlite, else ~/.local/share/holdrun/store.sqlite.
  static std::filesystem::path default_path();

  // Makes one last try, without waiting, to write what is still unsaved. Keys still unsaved after
  // it are named through the error handler, unless a flush() since the last write has already
  // told the caller what could not be saved.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A key stored with another type reads as the default (0.0 for floats, which take none).
  std::int32_t get_int(std::string_view key, std::int32_t def = 0) const;
  float get_float(std::string_view key) const;
  std::string get_text(std::string_view key, std::string_view def = "") const;
  bool has_key(std::string_view key) const;

  // Writing a key with a new type replaces both its type and its value. A write returns at once
  // whatever state the file is in: the value is in memory (and readable) right away, and reaches
  // the file now or, when the file is locked or cannot be written, once it can be.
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
  // Called when a write could not reach the file (disk full, file or folder removed, the file
  // locked by another process), and once more when the file has caught up again. The value is
  // kept in memory either way; the next write, and the store's own thread on its schedule, retry
  // (a file that went missing or failed is rewritten whole). A note that comes from the store's
  // thread is handed over at the next write, flush() or close, on the caller's thread. Without
  // a handler these notes go to stderr.
  void set_error_handler(std::function<void(std::string_view)> handler);

  // Keys whose latest value has not reached the file yet (empty when in sync or in memory).
  // Sorted by key; a key that erase_all() removed counts until the erase has reached the file.
  std::vector<std::string> unsaved_keys() const;
  // Tries to write what is still pending, waiting at most `budget` for a lock another process
  // holds. True when nothing is left unsaved. Meant for leaving: the app calls it at exit and
  // names unsaved_keys() when it returns false. Always true for an in-memory store.
  bool flush(std::chrono::milliseconds budget);

  // Empty for an in-memory store.
  const std::filesystem::path& path() const { return path_; }
  // False while some write has not reached the file (it is locked, or cannot be written).
  bool in_sync() const;

 private:
  struct Value {
    StoreType type = StoreType::Int;
    std::int32_t i = 0;
    float f = 0.0f;
    std::string text;
  };
  using Map = std::map<std::string, Value, std::less<>>;
  // A change that has not reached the file: the value to write, or none for a key erase_all()
  // removed. `seq` tells a change that was written from a newer one made meanwhile.
  struct Change {
    std::optional<Value> value;
    std::uint64_t seq = 0;
  };
  using Changes = std::map<std::string, Change, std::less<>>;
  // What one try writes: a copy of the pending changes, taken under the lock.
  struct Batch {
    std::uint64_t erase_seq = 0;  // Non-zero: empty the table first.
    Changes changes;
  };
  enum class FileState { Ok, Locked, Failing };
  enum class Outcome { Written, Locked, Failed };

  Store() = default;

  const Value* find(std::string_view key, StoreType type) const;
  void write(std::string_view key, Value value);
  void persist();

  // Everything below that touches the connection runs with io_mutex_ held, on either thread.
  bool try_write(std::chrono::milliseconds wait);
  Outcome write_batch(const Batch& batch, std::string* error);
  // SQLite's result code, SQLITE_OK when done; *error holds the message otherwise.
  int write_row(std::string_view key, const Value& value, std::string* error);
  int delete_row(std::string_view key, std::string* error);
  bool reconnect(std::chrono::milliseconds wait, std::string* error);
  void mark_everything_pending();
  bool file_still_ours() const;
  void remember_file_identity();
  void close_db();

  void start_worker();
  void worker_loop();
  void retry_in(std::chrono::milliseconds delay);
  void note(std::string text);
  void deliver_notes();
  void report_error(std::string_view text) const;

  friend struct StoreOpener;

  std::filesystem::path path_;
  bool on_disk_ = false;
  // Read and written on the caller's thread only.
  Map values_;
  std::function<void(const StoreEntry&)> observer_;
  std::function<void(std::string_view)> error_handler_;
  bool told_since_write_ = false;

  // The connection and its statements, used by whichever thread holds io_mutex_. The caller's
  // thread only ever try-locks it, so a write never waits for the store's thread either.
  std::mutex io_mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_all_ = nullptr;
  sqlite3_stmt* delete_one_ = nullptr;
  std::uint64_t file_dev_ = 0;
  std::uint64_t file_ino_ = 0;
  bool rewrite_needed_ = false;

  // What both threads share, under mutex_ (taken after io_mutex_ when both are needed).
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Map mirror_;  // The store's whole content, for rewriting the file from the store's thread.
  Changes pending_;
  std::uint64_t pending_erase_seq_ = 0;
  std::uint64_t seq_ = 0;
  FileState state_ = FileState::Ok;
  int retries_ = 0;
  std::optional<std::chrono::steady_clock::time_point> retry_at_;
  bool stopping_ = false;
  std::vector<std::string> notes_;
  std::thread worker_;
};

}  // namespace eng
