#include "engine/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/store/DataDir.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "store";
// Marks the file as ours in the SQLite header ("RRUN"), so a foreign database is never taken for
// a progress store; user_version counts the layout of our tables.
constexpr int32_t kApplicationId = 0x5252554E;
constexpr int kSchemaVersion = 1;
// The write-ahead log is copied into the file once it holds this many pages (4 KiB each), and is
// then cut back to kWalSizeLimitBytes: it stays near the size of one save plus 1 MiB.
constexpr int kWalCheckpointPages = 256;
constexpr int kWalSizeLimitBytes = 1 << 20;
constexpr int kBusyTimeoutMs = 2000;

void SaveOnLeaving(AppEvent e);

// A save or close that failed by an exception, from a destructor: said on the error stream by
// the C library, which allocates nothing that could throw again.
void ReportCloseFault(const char* what) noexcept {
  std::fputs("[store] the progress store could not finish saving: ", stderr);
  std::fputs(what, stderr);
  std::fputs("; the last good save is kept\n", stderr);
}

std::vector<Store*>& LiveStores() {
  static std::vector<Store*> live;
  // A phone may end an app in the background without a word: every store saves on the way
  // there, and when the system says it is closing the app.
  [[maybe_unused]] static const int listener = AppLifecycle::AddListener(AppLifecycle::kOrderStore, SaveOnLeaving);
  return live;
}

void SaveOnLeaving(AppEvent e) {
  if (e != AppEvent::EnterBackground && e != AppEvent::Terminating) return;
  for (Store* store : LiveStores())
    if (store->HasUnsavedChanges() && store->Save())
      Log::Write(LogLevel::Info, "[store] saved (" + std::string(AppEventName(e)) + ")");
}

std::string Quoted(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s += '"';
  s += key;
  s += '"';
  return s;
}

const char* TypeName(size_t index) {
  switch (index) {
    case 0:
      return "an integer";
    case 1:
      return "a float";
    default:
      return "a text";
  }
}

// Runs SQL that has no parameters and no rows to read.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a one-row query of one integer (pragmas, counts).
int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      out = sqlite3_column_int64(st, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_ERROR;
    }
  }
  sqlite3_finalize(st);
  return rc;
}

int QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_ERROR;
    }
  }
  sqlite3_finalize(st);
  return rc;
}

// The file's contents cannot be trusted: it is not an SQLite database or its pages are broken.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A full disk reaches SQLite as SQLITE_FULL or, from some writes and syncs, as an I/O error
// whose system error is ENOSPC (or EDQUOT, a full quota).
bool IsDiskFull(sqlite3* db, int rc) {
  if ((rc & 0xff) == SQLITE_FULL) return true;
  if ((rc & 0xff) != SQLITE_IOERR || db == nullptr) return false;
  // SQLite records the system error only on some paths; the unix file system's own last-error
  // call is errno, still set when this runs right after the failed call.
  int sys = sqlite3_system_errno(db);
  if (sys == 0) sys = errno;
  return sys == ENOSPC || sys == EDQUOT;
}

// One line for a failed call: call it right after the failing call, before anything else runs on
// the connection (a ROLLBACK would replace the message).
std::string Describe(sqlite3* db, int rc) {
  if (IsDiskFull(db, rc)) return "disk full";
  std::string s = sqlite3_errstr(rc);
  if (db != nullptr) {
    const char* msg = sqlite3_errmsg(db);
    if (msg != nullptr && std::strcmp(msg, s.c_str()) != 0) s += std::string(": ") + msg;
  }
  return s;
}

bool Exists(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

bool IsSymlink(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Binds a stored value as parameter `index` of `st`. The value must outlive the statement's step.
void BindValue(sqlite3_stmt* st, int index, const Store::Value& v) {
  if (const int32_t* i = std::get_if<int32_t>(&v)) {
    sqlite3_bind_int(st, index, *i);
  } else if (const float* f = std::get_if<float>(&v)) {
    sqlite3_bind_double(st, index, static_cast<double>(*f));  // widening keeps every float exactly
  } else {
    const std::string& t = std::get<std::string>(v);
    sqlite3_bind_text64(st, index, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

// Takes group and other permissions away from a file that has them; the owner's stay as they are.
void TightenToOwner(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) (void)::fchmod(fd, st.st_mode & 0700);
}

// Makes the file if it is missing, readable and writable by the user only; an existing file (and
// the log and index files beside it) made with wider permissions is tightened to the user's.
// SQLite gives the files it adds next to it (-wal, -shm) the permissions of the file.
bool CreatePrivateFile(const std::filesystem::path& file, std::string& error, int* errorNumber = nullptr) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    // A new file's name is durable only once its folder is synced; saves into a file whose name
    // a power cut takes away would be lost with it.
    if (const int folder =
            ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
      (void)::fsync(folder);
      ::close(folder);
    }
  } else if (errno == EEXIST) {
    fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) {
    if (errorNumber) *errorNumber = errno;
    error = std::strerror(errno);
    // A file that can be read but not written is still the player's: keep it private.
    if (const int ro = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); ro >= 0) {
      TightenToOwner(ro);
      ::close(ro);
    }
    return false;
  }
  TightenToOwner(fd);
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = file.string() + suffix;
    if (const int sfd = ::open(side.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); sfd >= 0) {
      TightenToOwner(sfd);
      ::close(sfd);
    }
  }
  return true;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Reads every entry of the table into `values`; an entry of an unknown type is skipped with a
// log line. Returns the SQLite result.
int ReadEntries(sqlite3* db, const std::filesystem::path& file,
                std::map<std::string, Store::Value, std::less<>>& values) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &st, nullptr);
  while (rc == SQLITE_OK) {
    const int step = sqlite3_step(st);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      rc = step;
      break;
    }
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER: {
        const int64_t v = sqlite3_column_int64(st, 1);
        if (v >= INT32_MIN && v <= INT32_MAX) {
          values.emplace(std::move(key), static_cast<int32_t>(v));
          continue;
        }
        break;
      }
      case SQLITE_FLOAT:
        values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(st, 1)));
        continue;
      case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        values.emplace(std::move(key), std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1))));
        continue;
      }
      default:
        break;
    }
    Log::Warning(kTag, "key " + Quoted(key) + " in " + file.string() +
                           " holds a value that is not an integer, float or text; ignoring it");
  }
  sqlite3_finalize(st);
  return rc;
}

}  // namespace

// ---- looking inside without opening ----

namespace {

// `file` as an SQLite URI path: every byte but the unreserved ones and "/" percent-encoded, so
// no character of the path can act as part of the URI.
std::string UriPath(const std::filesystem::path& file) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : std::filesystem::absolute(file).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

namespace {

// Reads the store at `uri` into `snapshot` (its values, or its problem).
void ReadSnapshotAt(const std::string& uri, const std::filesystem::path& file, Store::Snapshot& snapshot) {
  snapshot.values.clear();
  snapshot.problem.clear();
  snapshot.status = Store::Snapshot::Status::Ok;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  int64_t appId = 0, version = 0, objects = 0;
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects);
  std::string check = "ok";
  if (rc == SQLITE_OK && appId == kApplicationId) rc = QueryText(db, "PRAGMA quick_check", check);
  if (rc == SQLITE_OK && appId == kApplicationId && check == "ok") rc = ReadEntries(db, file, snapshot.values);
  if (rc != SQLITE_OK) {
    snapshot.problem = Describe(db, rc);
  } else if (appId == 0 && objects == 0) {
    // A store that was never written (an empty database): no keys, as the store itself sees it.
  } else if (appId != kApplicationId) {
    snapshot.problem = "it is not a progress store of this game";
  } else if (version > kSchemaVersion) {
    snapshot.problem = "it was written by a newer version of the game";
  } else if (check != "ok") {
    snapshot.problem = "integrity check: " + check;
  }
  if (!snapshot.problem.empty()) {
    snapshot.status = Store::Snapshot::Status::Damaged;
    snapshot.values.clear();
  }
  sqlite3_close(db);
}

std::filesystem::path Beside(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path p = file;
  p += std::string(suffix);
  return p;
}

bool NonEmptyFile(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

Store::Snapshot Store::ReadSnapshot(const std::filesystem::path& file) {
  Snapshot snapshot;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    snapshot.status = Snapshot::Status::Missing;
    snapshot.problem = std::filesystem::exists(file, ec) ? "it is not a file" : "there is no such file";
    return snapshot;
  }
  // Read-only; "immutable" also keeps SQLite from making an index file beside it. Only when a
  // write-ahead log with contents lies beside the file must it be read through the log.
  const std::filesystem::path wal = Beside(file, "-wal");
  if (!NonEmptyFile(wal)) {
    ReadSnapshotAt("file:" + UriPath(file) + "?mode=ro&immutable=1", file, snapshot);
    return snapshot;
  }
  // A game that has the store open keeps the log's index beside it: read through that.
  if (Exists(Beside(file, "-shm"))) {
    ReadSnapshotAt("file:" + UriPath(file) + "?mode=ro", file, snapshot);
    if (snapshot.status == Snapshot::Status::Ok) return snapshot;
  }
  // A log without its index (the game that wrote it has ended), or an index that cannot be
  // used (a read-only disk): read a private copy of the file and its log, so that nothing is
  // made beside them and saves still in the log are shown.
  std::string folder = (std::filesystem::temp_directory_path(ec) / "ridgerun-store-read-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    snapshot.status = Snapshot::Status::Damaged;
    snapshot.problem = std::string("cannot make a folder to read its log in: ") + std::strerror(errno);
    return snapshot;
  }
  const std::filesystem::path copy = std::filesystem::path(folder) / "progress.db";
  if (std::filesystem::copy_file(file, copy, ec) && std::filesystem::copy_file(wal, Beside(copy, "-wal"), ec)) {
    ReadSnapshotAt("file:" + UriPath(copy) + "?mode=ro", file, snapshot);
  } else {
    snapshot.status = Snapshot::Status::Damaged;
    snapshot.problem = "cannot copy it to read its log: " + ec.message();
  }
  std::filesystem::remove_all(folder, ec);
  return snapshot;
}

// ---- opening ----

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, const std::filesystem::path& adoptFrom) {
  std::unique_ptr<Store> store(new Store());
  store->OpenFile(file, adoptFrom);
  LiveStores().push_back(store.get());
  return store;
}

std::unique_ptr<Store> Store::OpenInDataDir(const std::filesystem::path& folder) { return Open(folder / kFileName); }

std::unique_ptr<Store> Store::OpenInMemory() {
  std::unique_ptr<Store> store(new Store());
  store->OpenMemory();
  LiveStores().push_back(store.get());
  return store;
}

Store::~Store() {
  // Nothing may leave a destructor: a close that fails by an exception (memory running out while
  // saving) keeps what the last good save wrote, and says so if it still can.
  try {
    Close();
  } catch (const std::exception& e) {
    ReportCloseFault(e.what());
  } catch (...) {
    ReportCloseFault("unknown error");
  }
  auto& live = LiveStores();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Store::Transaction::~Transaction() {
  if (--m_store.m_openTransactions != 0 || !m_store.m_saveWanted) return;
  m_store.m_saveWanted = false;
  // As in the store's destructor: a save that fails by an exception leaves the changes pending
  // for the next save, and nothing leaves the destructor.
  try {
    m_store.Save();
  } catch (const std::exception& e) {
    m_store.m_saveWanted = true;
    ReportCloseFault(e.what());
  } catch (...) {
    m_store.m_saveWanted = true;
    ReportCloseFault("unknown error");
  }
}

Store& Store::Current() {
  auto& live = LiveStores();
  if (!live.empty()) return *live.back();
  static std::unique_ptr<Store> fallback;
  if (!fallback) {
    Log::Warning(kTag, "no progress store is open: using a temporary one in memory; progress will not be kept");
    fallback = OpenInMemory();
  }
  return *fallback;
}

void Store::OpenMemory() {
  m_lostFile = !m_file.empty();
  m_file.clear();
  m_adoptFrom.clear();
  std::string why;
  if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      Load(why) != OpenResult::Ok || !Prepare(why)) {
    // Only an out-of-memory condition gets here; reads and writes still work on the map.
    Log::Error(kTag, "cannot create an in-memory store (" + why + "); changes will not be saved");
    CloseHandle();
  }
}

void Store::LoseFile(const std::string& line) {
  Log::Error(kTag, line);
  m_problem = line;
  OpenMemory();
}

bool Store::ShowReadOnly(const std::string& line, bool missingIsEmpty) {
  // Progress that can be read is shown, even when nothing new can be kept: the player is told
  // once, here, and saves then quietly keep the changes in memory.
  Snapshot snapshot = ReadSnapshot(m_file);
  if (snapshot.status == Snapshot::Status::Damaged) return false;
  if (snapshot.status == Snapshot::Status::Missing && !missingIsEmpty) return false;
  m_values = std::move(snapshot.values);
  LoseFile(line);
  return true;
}

bool Store::OpenReadOnly(const std::string& whyNotWritable) {
  const std::string name = m_file.string();
  return ShowReadOnly(
      "the progress store " + name + " can be read but not written (" + whyNotWritable +
          "): your progress is shown, but progress from now on will not be saved; " +
          (whyNotWritable == "disk full" ? "free some space" : "make " + name + " and its folder writable") +
          " to keep it",
      false);
}

Store::LockResult Store::TakeLock() {
  // flock, not the POSIX record locks SQLite uses on the file itself: the two never meet, the
  // lock belongs to this open file (a second store in the same program is refused too), and the
  // system lets go of it when the program ends, however it ends.
  const std::string path = Beside(m_file, "-lock").string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // a read-only disk
  if (fd < 0) return LockResult::Unavailable;                                // nothing can be written there anyway
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? LockResult::InUse : LockResult::Unavailable;
  }
  m_lockFd = fd;
  return LockResult::Held;
}

void Store::ReleaseLock() {
  if (m_lockFd < 0) return;
  ::close(m_lockFd);  // closing the only descriptor of the open file lets go of the lock
  m_lockFd = -1;
}

void Store::OpenFile(const std::filesystem::path& file, const std::filesystem::path& adoptFrom) {
  m_file = file;
  m_adoptFrom = adoptFrom;
  const std::string name = file.string();
  std::string why;
  if (!CreatePrivateFolder(file.parent_path(), why)) {
    LoseFile("cannot open the progress store " + name + " (" + why +
             "); progress is kept in memory only: make the folder writable, or pass --data-dir");
    return;
  }
  if (IsSymlink(file)) {
    // Saving would write (and tightening would chmod) a file somewhere else.
    const std::string line = "the progress store " + name +
                             " is a symbolic link, which the game does not follow out of its folder: your progress is "
                             "shown, but progress from now on will not be saved; put the file itself in its place to "
                             "keep it";
    if (!ShowReadOnly(line, true)) LoseFile(line);
    return;
  }
  if (TakeLock() == LockResult::InUse) {
    const std::string line = "the progress store " + name +
                             " is in use by another copy of the game: your progress is shown, but progress made in "
                             "this copy will not be saved; close the other copy and start this one again to keep it";
    if (!ShowReadOnly(line, true)) LoseFile(line);
    return;
  }
  KeepUnreadLogAside();
  int openErrno = 0;
  if (!CreatePrivateFile(file, why, &openErrno)) {
    if (Exists(file) && OpenReadOnly(why)) return;
    LoseFile("cannot open the progress store " + name + " (" + why + "); progress is kept in memory only: " +
             (Exists(file) ? "make the file readable and writable" : "make the folder writable") +
             ", or pass --data-dir");
    return;
  }
  OpenResult result = TryOpen(file, why);
  if (result == OpenResult::Damaged) {
    CloseHandle(/*keepLog=*/true);
    m_values.clear();
    std::string aside;
    if (!MoveAside(aside)) {
      LoseFile("the progress store " + name + " is unreadable (" + why + ") and cannot be moved aside (" + aside +
               "); progress is kept in memory only: move the file away by hand");
      return;
    }
    Log::Error(kTag, "the progress store " + name + " is unreadable (" + why + "); moved it to " + aside +
                         " and started an empty store");
    result = CreatePrivateFile(file, why) ? TryOpen(file, why) : OpenResult::Failed;
  }
  if (result != OpenResult::Ok) {
    CloseHandle();
    m_values.clear();
    if (result == OpenResult::Failed && !m_newerVersion && OpenReadOnly(why)) return;
    LoseFile("cannot open the progress store " + name + " (" + why +
             "); progress is kept in memory only and the file is left untouched");
  }
}

// ---- the write-ahead log ----

namespace {

uint32_t Get32(const unsigned char* p, bool bigEndian) {
  if (bigEndian) return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[0]};
}

// SQLite's log checksum: runs over pairs of 32-bit words, in the byte order the log's magic
// number names, carrying on from (s1, s2).
void LogChecksum(bool bigEndian, const unsigned char* data, size_t size, uint32_t& s1, uint32_t& s2) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    s1 += Get32(data + i, bigEndian) + s2;
    s2 += Get32(data + i + 4, bigEndian) + s1;
  }
}

}  // namespace

bool LogHoldsUnreadSaves(const std::string& log, const std::string& file) {
  // SQLite reads a log's frames (a page each, with a header) up to the first one whose salts or
  // checksum are wrong and takes in the saves before it; everything after is dropped in silence.
  // A frame after that point whose own checksum holds (each frame header carries the running
  // checksum up to it) belongs to a save of this log that a damaged byte hid, unless its pages
  // went into the file already: a power cut that tears a frame of a log being started afresh
  // leaves the earlier round's frames behind it, all copied into the file long before.
  constexpr size_t kHeader = 32, kFrameHeader = 24;
  if (log.size() < kHeader) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(log.data());
  const uint32_t magic = Get32(h, true);
  if ((magic & ~1u) != 0x377f0682u) return log.size() > kHeader;
  const bool bigEndian = (magic & 1u) != 0;
  const uint32_t pageSize = Get32(h + 8, true);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return log.size() > kHeader;
  uint32_t s1 = 0, s2 = 0;
  LogChecksum(bigEndian, h, 24, s1, s2);
  bool broken = s1 != Get32(h + 24, true) || s2 != Get32(h + 28, true);
  uint32_t before1 = Get32(h + 24, true), before2 = Get32(h + 28, true);
  const size_t frameSize = kFrameHeader + pageSize;
  std::map<uint32_t, size_t> pending, unread;  // page number -> offset of its newest whole frame
  for (size_t at = kHeader; at + frameSize <= log.size(); at += frameSize) {
    const unsigned char* f = h + at;
    uint32_t c1 = before1, c2 = before2;
    LogChecksum(bigEndian, f, 8, c1, c2);
    LogChecksum(bigEndian, f + kFrameHeader, pageSize, c1, c2);
    const bool whole = std::memcmp(f + 8, h + 16, 8) == 0 && Get32(f, true) != 0 && c1 == Get32(f + 16, true) &&
                       c2 == Get32(f + 20, true);
    if (!broken) {
      broken = !whole;
    } else if (whole) {
      pending[Get32(f, true)] = at + kFrameHeader;
      if (Get32(f + 4, true) != 0) {  // the last frame of a save: the save is whole
        for (const auto& [page, offset] : pending) unread[page] = offset;
        pending.clear();
      }
    }
    before1 = Get32(f + 16, true);
    before2 = Get32(f + 20, true);
  }
  for (const auto& [page, offset] : unread) {
    const size_t inFile = static_cast<size_t>(page - 1) * pageSize;
    if (inFile + pageSize > file.size() || std::memcmp(file.data() + inFile, log.data() + offset, pageSize) != 0)
      return true;
  }
  return false;
}

void Store::KeepUnreadLogAside() {
  const std::filesystem::path wal = Beside(m_file, "-wal");
  if (!NonEmptyFile(wal)) return;
  std::ifstream in(wal, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  std::ifstream db(m_file, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(db)), {});
  if (!LogHoldsUnreadSaves(log, file)) return;
  // Opening takes in the saves before the damage and later saves start the log afresh: the
  // copy keeps the rest for whoever can mend it.
  std::string target = Beside(m_file, ".unread-log-" + UtcStamp()).string();
  for (int n = 1; Exists(target); ++n) target = Beside(m_file, ".unread-log-" + UtcStamp() + "-" + std::to_string(n));
  std::error_code ec;
  if (!std::filesystem::copy_file(wal, target, ec)) {
    Log::Error(kTag, "the write-ahead log " + wal.string() +
                         " holds saves behind a damaged part, which cannot be read, and cannot be copied aside (" +
                         ec.message() + "); the store goes on from the last save before the damage");
    return;
  }
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  Log::Error(kTag, "the write-ahead log " + wal.string() +
                       " holds saves behind a damaged part, which cannot be read: kept a copy of it as " + target +
                       "; the store goes on from the last save before the damage");
}

Store::OpenResult Store::TryOpen(const std::filesystem::path& file, std::string& why) {
  int rc = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    why = Describe(m_db, rc);
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

  // Tell our own file from an empty one and from anything else before touching its contents.
  int64_t appId = 0, version = 0, objects = 0;
  rc = QueryInt(m_db, "PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = QueryInt(m_db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = QueryInt(m_db, "SELECT count(*) FROM sqlite_schema", objects);
  if (rc != SQLITE_OK) {
    why = Describe(m_db, rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  const bool fresh = appId == 0 && objects == 0;
  if (!fresh && appId != kApplicationId) {
    why = "it is an SQLite database of another program";
    return OpenResult::Damaged;
  }
  if (version > kSchemaVersion) {
    // A newer game wrote it: leave it whole for that game.
    why = "it was written by a newer version of the game";
    m_newerVersion = true;
    return OpenResult::Failed;
  }

  std::string mode;
  rc = QueryText(m_db, "PRAGMA journal_mode=WAL", mode);
  if (rc == SQLITE_OK && mode != "wal") {
    why = "the write-ahead log cannot be used (journal mode " + mode + ")";
    return OpenResult::Failed;
  }
  if (rc == SQLITE_OK) rc = Exec(m_db, "PRAGMA synchronous=FULL");
  if (rc == SQLITE_OK) {
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes);
    rc = Exec(m_db, limit.c_str());
  }
  if (rc == SQLITE_OK) rc = sqlite3_wal_autocheckpoint(m_db, kWalCheckpointPages);
  if (rc == SQLITE_OK && !fresh) {
    std::string check;
    rc = QueryText(m_db, "PRAGMA quick_check", check);
    if (rc == SQLITE_OK && check != "ok") {
      why = "integrity check: " + check;
      return OpenResult::Damaged;
    }
  }
  if (rc != SQLITE_OK) {
    why = Describe(m_db, rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  const OpenResult loaded = Load(why);
  if (loaded != OpenResult::Ok) return loaded;
  return Prepare(why) ? OpenResult::Ok : OpenResult::Failed;
}

int Store::Create() {
  // One transaction: a store whose creation was cut short is still empty and is created (and
  // adopts its keys) again at its next opening. The count is taken again under the write lock,
  // so that a store another program created meanwhile is taken as it is.
  int rc = Exec(m_db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  int64_t objects = 0;
  rc = QueryInt(m_db, "SELECT count(*) FROM sqlite_schema", objects);
  if (rc == SQLITE_OK && objects == 0) {
    const std::string init = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                             ";PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                             ";CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) "
                             "STRICT;";
    rc = Exec(m_db, init.c_str());
    if (rc == SQLITE_OK && !m_adoptFrom.empty()) {
      const Snapshot earlier = ReadSnapshot(m_adoptFrom);
      if (earlier.status == Snapshot::Status::Damaged)
        Log::Warning(kTag, "the earlier progress store " + m_adoptFrom.string() + " is unreadable (" + earlier.problem +
                               "); " + m_file.string() + " starts empty");
      sqlite3_stmt* insert = nullptr;
      rc = sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)", -1, &insert, nullptr);
      for (const auto& [key, value] : earlier.values) {
        if (rc != SQLITE_OK) break;
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        BindValue(insert, 2, value);
        rc = sqlite3_step(insert);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
      }
      sqlite3_finalize(insert);
      if (rc == SQLITE_OK && !earlier.values.empty())
        Log::Info("[store] " + m_file.string() + " starts with the progress of the earlier store " +
                  m_adoptFrom.string());
    }
  }
  if (rc == SQLITE_OK) rc = Exec(m_db, "COMMIT");
  if (rc != SQLITE_OK) Exec(m_db, "ROLLBACK");
  return rc;
}

Store::OpenResult Store::Load(std::string& why) {
  int64_t objects = 0;
  int rc = QueryInt(m_db, "SELECT count(*) FROM sqlite_schema", objects);
  if (rc == SQLITE_OK && objects == 0) {
    rc = Create();
    if (rc != SQLITE_OK) {
      why = Describe(m_db, rc);
      return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
  }
  if (rc == SQLITE_OK) rc = ReadEntries(m_db, m_file, m_values);
  if (rc != SQLITE_OK) {
    why = Describe(m_db, rc);
    // Our own file without our table is as unusable as a broken one.
    return IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Damaged : OpenResult::Failed;
  }
  return OpenResult::Ok;
}

bool Store::Prepare(std::string& why) {
  // Keys and values only ever travel as bound parameters.
  int rc = sqlite3_prepare_v3(m_db,
                              "INSERT INTO entries(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(m_db, "DELETE FROM entries WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &m_delete,
                            nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(m_db, "SELECT value FROM entries WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &m_select,
                            nullptr);
  if (rc != SQLITE_OK) {
    why = Describe(m_db, rc);
    return false;
  }
  return true;
}

bool Store::MoveAside(std::string& aside) {
  const std::string base = m_file.string();
  std::string target = base + ".damaged-" + UtcStamp();
  for (int n = 1; Exists(target); ++n) target = base + ".damaged-" + UtcStamp() + "-" + std::to_string(n);
  // The log and index files belong to the old file and go first: a fresh database must never
  // find them. Were the file moved first, a kill before the log followed would leave the log
  // beside the fresh file, which then throws away the newest saves it holds. This way a kill
  // in between leaves the damaged file in place, to be moved aside again at the next start.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string from = base + suffix;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) continue;
    // The index (-shm) is rebuilt from the log, and an empty log or journal holds no saves:
    // those are removed, not kept.
    if (std::string_view(suffix) == "-shm" || (S_ISREG(st.st_mode) && st.st_size == 0)) {
      ::unlink(from.c_str());
      continue;
    }
    const std::string to = target + suffix;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      aside = "cannot move ";
      aside += from;
      aside += " to ";
      aside += to;
      aside += ": ";
      aside += std::strerror(errno);
      return false;
    }
  }
  if (::rename(base.c_str(), target.c_str()) != 0) {
    aside = std::strerror(errno);
    return false;
  }
  aside = target;
  return true;
}

void Store::CloseHandle(bool keepLog) {
  // Closing the last connection deletes the write-ahead log, and with a damaged file nothing of
  // the log went into the file first: the log, with the newest saves, must go aside with it.
  if (keepLog && m_db != nullptr) {
    int persist = 1;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  }
  sqlite3_finalize(m_upsert);
  sqlite3_finalize(m_delete);
  sqlite3_finalize(m_select);
  m_upsert = nullptr;
  m_delete = nullptr;
  m_select = nullptr;
  if (m_db != nullptr) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

void Store::Close() {
  if (m_db != nullptr) {
    Save();
    if (!m_file.empty()) sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    CloseHandle();
  }
  ReleaseLock();
}

// ---- reading and writing ----

bool Store::Has(std::string_view key) const { return m_values.find(key) != m_values.end(); }

template <class T>
const T* Store::Find(std::string_view key, const char* wanted) const {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return nullptr;
  if (const T* v = std::get_if<T>(&it->second)) return v;
  Log::Warning(kTag, "key " + Quoted(key) + " holds " + TypeName(it->second.index()) + ", not " + wanted +
                         "; using the default");
  return nullptr;
}

int32_t Store::ReadInt(std::string_view key, int32_t fallback) const {
  const int32_t* v = Find<int32_t>(key, "an integer");
  return v ? *v : fallback;
}

float Store::ReadFloat(std::string_view key, float fallback) const {
  const float* v = Find<float>(key, "a float");
  return v ? *v : fallback;
}

std::string Store::ReadText(std::string_view key, std::string_view fallback) const {
  const std::string* v = Find<std::string>(key, "a text");
  return v ? *v : std::string(fallback);
}

void Store::Write(std::string_view key, Value value) {
  const auto it = m_values.find(key);
  if (it != m_values.end()) {
    it->second = std::move(value);
  } else {
    m_values.emplace(std::string(key), std::move(value));
  }
  if (m_dirty.find(key) == m_dirty.end()) m_dirty.emplace(key);
}

void Store::WriteInt(std::string_view key, int32_t value) { Write(key, value); }

void Store::WriteFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning(kTag, "refusing to store " + std::string(std::isnan(value) ? "NaN" : "an infinite value") +
                           " under key " + Quoted(key) + "; the key keeps its value");
    return;
  }
  Write(key, value);
}

void Store::WriteText(std::string_view key, std::string_view value) { Write(key, std::string(value)); }

void Store::Delete(std::string_view key) {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return;
  m_values.erase(it);
  if (m_dirty.find(key) == m_dirty.end()) m_dirty.emplace(key);
}

// ---- saving ----

bool Store::MergeWithFile(const std::string& key, const Value& mine, int& code) {
  // Whether the file's value under `key` beats `mine` by the key's rule; the better one stays
  // in memory too. Returns true when the file's value is kept (nothing to write).
  code = SQLITE_OK;
  if (m_mergeRules == nullptr || std::holds_alternative<std::string>(mine)) return false;
  const Merge rule = m_mergeRules(key);
  if (rule == Merge::Latest) return false;
  sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int step = sqlite3_step(m_select);
  bool keepFile = false;
  std::optional<Value> onFile;
  if (step == SQLITE_ROW) {
    const int type = sqlite3_column_type(m_select, 0);
    if (type == SQLITE_INTEGER && std::holds_alternative<int32_t>(mine)) {
      const int64_t v = sqlite3_column_int64(m_select, 0);
      const int64_t m = std::get<int32_t>(mine);
      keepFile = rule == Merge::Lowest ? v < m : v > m;
      if (keepFile) onFile = static_cast<int32_t>(v);  // v lies between m and another int32
    } else if (type == SQLITE_FLOAT && std::holds_alternative<float>(mine)) {
      const float v = static_cast<float>(sqlite3_column_double(m_select, 0));
      const float m = std::get<float>(mine);
      keepFile = rule == Merge::Lowest ? v < m : v > m;
      if (keepFile) onFile = v;
    }
  } else if (step != SQLITE_DONE) {
    code = step;
  }
  sqlite3_reset(m_select);
  sqlite3_clear_bindings(m_select);
  if (keepFile) m_values[key] = *onFile;
  return keepFile;
}

bool Store::SaveOnce(int& code, std::string& why) {
  code = Exec(m_db, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) {
    why = Describe(m_db, code);
    return false;
  }
  for (const std::string& key : m_dirty) {
    const auto it = m_values.find(key);
    code = SQLITE_OK;
    if (it != m_values.end() && MergeWithFile(key, it->second, code)) continue;
    if (code != SQLITE_OK) {
      why = Describe(m_db, code);
      Exec(m_db, "ROLLBACK");
      return false;
    }
    sqlite3_stmt* st = it == m_values.end() ? m_delete : m_upsert;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != m_values.end()) BindValue(st, 2, it->second);
    code = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (code != SQLITE_DONE) {
      why = Describe(m_db, code);
      Exec(m_db, "ROLLBACK");
      return false;
    }
  }
  code = Exec(m_db, "COMMIT");
  if (code != SQLITE_OK) {
    why = Describe(m_db, code);
    Exec(m_db, "ROLLBACK");
    return false;
  }
  m_dirty.clear();
  return true;
}

bool Store::Checkpoint() {
  // The save is durable in the log already; copying it into the file at once keeps the log
  // down to the last save, so that a damaged log can never hold more than one.
  if (m_file.empty()) return true;
  return sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}

bool Store::Save() {
  if (m_openTransactions > 0) {
    m_saveWanted = true;
    return !m_lostFile;
  }
  if (m_dirty.empty()) return !m_lostFile;
  if (m_db == nullptr) {
    Log::Error(kTag, "cannot save: the progress store is closed; the changes are lost at exit");
    return false;
  }
  int code = SQLITE_OK;
  std::string why;
  if (SaveOnce(code, why)) {
    Checkpoint();
    return !m_lostFile;
  }
  if (IsDamage(code) && !m_file.empty()) {
    // The file broke under us. Every value is still in memory: move the file aside and write all
    // of them into a fresh one.
    CloseHandle(/*keepLog=*/true);
    std::string aside, reopenWhy;
    auto values = std::move(m_values);
    m_values.clear();
    const bool moved = MoveAside(aside);
    const bool reopened = moved && CreatePrivateFile(m_file, reopenWhy) && TryOpen(m_file, reopenWhy) == OpenResult::Ok;
    m_values = std::move(values);
    for (const auto& entry : m_values) m_dirty.emplace(entry.first);
    if (!reopened) {
      CloseHandle();
      LoseFile("the progress store " + m_file.string() + " broke while saving (" + why + ") and " +
               (moved ? "a fresh file cannot be opened (" + reopenWhy + ")" : "cannot be moved aside (" + aside + ")") +
               "; progress is kept in memory only");
      return false;
    }
    Log::Error(kTag, "the progress store " + m_file.string() + " broke while saving (" + why + "); moved it to " +
                         aside + " and wrote every value to a fresh file");
    if (SaveOnce(code, why)) {
      Checkpoint();
      return true;
    }
  }
  Log::Error(kTag, "cannot save progress to " + m_file.string() + " (" + why +
                       (why == "disk full" ? ": free some space" : "") +
                       "); the changes are kept and the next save tries again");
  return false;
}

}  // namespace engine
