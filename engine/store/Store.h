#pragma once
// The persistent key-value progress store: keys (case-sensitive texts) holding one 32-bit
// integer, one 32-bit float or one text each, kept in an SQLite file private to the user.
//
// Rules of the API, for every function below:
//  - Main thread only; every call is synchronous.
//  - Reads see writes and deletions at once. Nothing reaches the disk until Save(), which makes
//    every write and deletion since the previous save durable in one transaction (all or none,
//    also across a power cut or a kill), then copies it from the write-ahead log into the file.
//    Close() and the destructor save too. Inside a Transaction, the Save() calls of one game
//    event become one save at its end.
//  - Every save merges with what the file holds, inside its transaction: a key with a merge rule
//    (SetMergeRules) keeps the lower or the higher of the two values, so that a stale copy never
//    undoes progress saved by someone else; every other key takes the value written last.
//  - One store holds its file at a time: a lock file beside it (<file>-lock) is held while the
//    store is open. A second store opened on a held file shows what the file holds and keeps its
//    changes in memory only, with one "[store]" log line.
//  - A read of an absent key, or of a key that holds another type, returns the caller's fallback
//    (the second case also writes one "[store]" log line).
//  - Problems with the file never throw: a damaged or foreign file is renamed aside (never
//    deleted) and an empty store starts in its place; a file that can be read but not written
//    (its permissions, a read-only folder, a symbolic link, which the store never follows out of
//    its folder) is loaded and kept in memory from then on; a file that cannot be opened at all
//    leaves the store empty, in memory only. A write-ahead log that holds saves behind a damaged
//    part is copied aside before the store opens. Each case writes one "[store]" log line that
//    names the file; saves after it do not log again. A save that finds the disk full says "disk
//    full".
//  - The file and the log files beside it are readable by the user only: a new one is made so,
//    an existing one with wider permissions is tightened when opened.
//
// The program opens its store once at start-up (OpenInDataDir with ResolveDataDir's folder),
// keeps it alive until exit and hands it to its scenes (SceneServices); game code reaches it
// through its scene (game::ProgressStore), which falls back on Store::Current():
//   engine::Store& store = game::ProgressStore(GetScene());
//   if (!store.Has("levelMax")) { store.WriteInt("levelMax", 1); store.Save(); }
// Tests open one in a temporary folder, or in memory.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Store {
public:
  /// Name of the store's file inside the data folder.
  static constexpr std::string_view kFileName = "progress.db";

  /// Opens the store file `file`, creating it (0600) and its folder (0700) when missing, and
  /// loads every key. Never null: on failure see the rules above. A store that is created (the
  /// file is missing, empty or has no table yet) starts with the keys of the store `adoptFrom`
  /// when that names a readable store; creating it, with those keys, is one transaction, so a
  /// store whose creation failed is created (and adopts) again at its next opening.
  [[nodiscard]] static std::unique_ptr<Store> Open(const std::filesystem::path& file,
                                                   const std::filesystem::path& adoptFrom = {});
  /// Opens `folder`/progress.db (see ResolveDataDir in DataDir.h for the folder).
  static std::unique_ptr<Store> OpenInDataDir(const std::filesystem::path& folder);
  /// A store that lives in memory only (a real SQLite database without a file); for tests and
  /// tools. Save() works but nothing outlives the store.
  static std::unique_ptr<Store> OpenInMemory();

  /// Saves, then closes. The store stops being Current().
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  /// The store game code uses: the most recently opened store that is still alive. When none is
  /// open, a temporary in-memory store is made on first use (logged once); it lives until exit.
  static Store& Current();

  /// True when the key holds a value of any type.
  bool Has(std::string_view key) const;
  /// The integer under `key`; `fallback` when absent or when the key holds another type.
  int32_t ReadInt(std::string_view key, int32_t fallback = 0) const;
  /// The float under `key`, bit for bit as written; `fallback` when absent or of another type.
  float ReadFloat(std::string_view key, float fallback = 0.f) const;
  /// A copy of the text under `key`; `fallback` when absent or of another type.
  std::string ReadText(std::string_view key, std::string_view fallback = {}) const;

  /// Stores a value under `key`, replacing any value of any type.
  void WriteInt(std::string_view key, int32_t value);
  /// As WriteInt. A NaN or infinite value is refused (logged) and the key keeps its value.
  void WriteFloat(std::string_view key, float value);
  /// As WriteInt; the text may hold any bytes.
  void WriteText(std::string_view key, std::string_view value);
  /// Removes the key; deleting an absent key does nothing.
  void Delete(std::string_view key);

  /// Makes every write and deletion so far durable, in one transaction. Returns false (and logs)
  /// when the disk refused it; the changes then stay pending and the next Save tries again. A
  /// store whose file could not be opened (kept in memory only) always returns false.
  bool Save();
  /// Saves, shrinks the write-ahead log to nothing, closes the file and lets go of its lock.
  /// Afterwards the store keeps working in memory only. Called by the destructor; safe to call
  /// twice.
  void Close();

  /// One game event's saves as one: while a Transaction is alive, Save() only notes that a save
  /// is wanted, and the last Transaction to end makes that one save. A finish (its best time,
  /// best run, unlock and cleared checkpoint) is one durable save, never part of one.
  class Transaction {
  public:
    explicit Transaction(Store& store) : m_store(store) { ++m_store.m_openTransactions; }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Store& m_store;
  };

  /// How a save merges a written value with the one the file holds under the same key, when
  /// both are of the same type: Latest writes it, Lowest keeps the lower (a best time only goes
  /// down), Highest the higher (an unlocked level is never locked again).
  enum class Merge { Latest, Lowest, Highest };
  using MergeRules = Merge (*)(std::string_view key);
  /// The rule of each key for every later save (nullptr: Latest for every key).
  void SetMergeRules(MergeRules rules) { m_mergeRules = rules; }

  /// True while the store is backed by a file.
  bool IsPersistent() const { return m_db != nullptr && !m_file.empty(); }
  /// Why a store meant to have a file keeps its changes in memory only (the log line's cause, in
  /// a few words); empty while it is backed by its file.
  const std::string& Problem() const { return m_problem; }
  /// The store's file; empty for an in-memory store.
  const std::filesystem::path& File() const { return m_file; }
  /// Number of keys held.
  size_t Size() const { return m_values.size(); }
  /// True when there are writes or deletions that Save has not made durable yet.
  bool HasUnsavedChanges() const { return !m_dirty.empty(); }

  /// One stored value: a 32-bit integer, a 32-bit float or a text.
  using Value = std::variant<int32_t, float, std::string>;

  /// What a store file holds, read without changing or creating anything: no folder or file is
  /// made (no index file beside a log either: a log without one is read from a private copy),
  /// a damaged file is not moved aside and no write-ahead log is started. An empty file holds no
  /// keys, as the store sees it. For tools that look inside a store (`ridgerun store-dump`).
  struct Snapshot {
    enum class Status { Ok, Missing, Damaged };
    Status status = Status::Ok;
    std::string problem;  ///< when not Ok: why, in a few words
    std::map<std::string, Value, std::less<>> values;
  };
  static Snapshot ReadSnapshot(const std::filesystem::path& file);

private:
  enum class OpenResult { Ok, Damaged, Failed };

  Store() = default;
  enum class LockResult { Held, InUse, Unavailable };
  void OpenFile(const std::filesystem::path& file, const std::filesystem::path& adoptFrom);
  LockResult TakeLock();
  void ReleaseLock();
  bool ShowReadOnly(const std::string& line, bool missingIsEmpty);
  void LoseFile(const std::string& line);
  void KeepUnreadLogAside();
  int Create();
  bool Checkpoint();
  void OpenMemory();
  OpenResult TryOpen(const std::filesystem::path& file, std::string& why);
  bool Prepare(std::string& why);
  OpenResult Load(std::string& why);
  bool MoveAside(std::string& aside);
  void CloseHandle(bool keepLog = false);
  bool SaveOnce(int& code, std::string& why);
  bool OpenReadOnly(const std::string& whyNotWritable);
  bool MergeWithFile(const std::string& key, const Value& mine, int& code);
  void Write(std::string_view key, Value value);
  template <class T>
  const T* Find(std::string_view key, const char* wanted) const;

  std::filesystem::path m_file;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
  sqlite3_stmt* m_delete = nullptr;
  sqlite3_stmt* m_select = nullptr;
  std::map<std::string, Value, std::less<>> m_values;
  std::set<std::string, std::less<>> m_dirty;  // keys written or deleted since the last save
  bool m_lostFile = false;                     // meant to have a file but kept in memory only
  bool m_newerVersion = false;                 // the file is a newer game's: left alone, unread
  std::string m_problem;                       // why the file is not used (when m_lostFile)
  std::filesystem::path m_adoptFrom;           // keys a newly created store starts with
  int m_lockFd = -1;                           // the held lock file
  int m_openTransactions = 0;
  bool m_saveWanted = false;  // a Save() inside a Transaction
  MergeRules m_mergeRules = nullptr;
};

/// True when a write-ahead log (its bytes) holds a whole save after a damaged part that the store's
/// file (its bytes) does not hold yet: SQLite reads a log only up to its first damaged frame and
/// drops the rest without a word.
bool LogHoldsUnreadSaves(const std::string& log, const std::string& file);

}  // namespace engine
