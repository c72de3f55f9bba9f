#include "platform/engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <bit>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/UserData.h"

namespace engine {

namespace {

// Stored in the type column; never renumber, files on players' phones hold these.
enum class Kind : int { Int = 1, Float = 2, String = 3 };

using Value = std::variant<int32_t, float, std::string>;

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
    " ivalue INTEGER, fvalue REAL, svalue TEXT)";

struct Column {
    std::string name, type;
    int pk;
    bool operator==(const Column&) const = default;
};
const std::vector<Column> kExpectedColumns = {
    {"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"ivalue", "INTEGER", 0}, {"fvalue", "REAL", 0}, {"svalue", "TEXT", 0}};

// Why an open failed. Only a damaged file, or one that is not ours, is moved aside; anything else
// (permissions, a lock, a full disk) would fail the same way for a fresh file, so the file is left
// exactly as it is.
enum class Trouble { Damaged, Foreign, Unopenable };
struct OpenFailure {
    Trouble trouble;
    std::string what; // "is corrupt (database disk image is malformed)"
};

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& o) noexcept { *this = std::move(o); }
    Connection& operator=(Connection&& o) noexcept {
        std::swap(db, o.db);
        std::swap(upsert, o.upsert);
        std::swap(erase, o.erase);
        std::swap(eraseAll, o.eraseAll);
        return *this;
    }
    ~Connection() { Close(false); }

    // A healthy file gets its WAL folded back in; a damaged one is left exactly as found.
    void Close(bool checkpoint) {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        upsert = erase = eraseAll = nullptr;
        if (db) {
            if (checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }
};

struct Store {
    Cache cache;
    Connection conn;
    std::filesystem::path file;
    // The Batch in progress: how many are alive, whether its transaction has begun, and what failed.
    int batchDepth = 0;
    bool transactionOpen = false;
    bool batchFailed = false;
    std::string batchError;
    std::vector<std::string> batchKeys;
    ~Store() { conn.Close(true); }
};

Store& S() {
    static Store store;
    return store;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

OpenFailure Failure(sqlite3* db, int rc, std::string_view during = {}) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (!during.empty()) why = std::string(during) + ": " + why;
    if (IsDamage(rc)) return {Trouble::Damaged, "is corrupt (" + why + ")"};
    return {Trouble::Unopenable, "could not be opened (" + why + ")"};
}

// Runs a statement that yields at most one interesting text (a pragma's answer).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    out.clear();
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        if (auto* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int ReadColumns(sqlite3* db, std::vector<Column>& columns) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto text = [&](int i) {
            auto* t = sqlite3_column_text(st, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        columns.push_back({text(1), text(2), sqlite3_column_int(st, 5)});
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::optional<OpenFailure> CheckSchema(sqlite3* db) {
    std::vector<Column> columns;
    int rc = ReadColumns(db, columns);
    if (rc != SQLITE_OK) return Failure(db, rc, "reading its layout");
    if (columns == kExpectedColumns) return std::nullopt;
    if (!columns.empty()) return OpenFailure{Trouble::Foreign, "has an unexpected layout (table prefs has other columns)"};

    std::string otherTable;
    rc = QueryText(db, "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' LIMIT 1", otherTable);
    if (rc != SQLITE_OK) return Failure(db, rc, "reading its layout");
    // Someone else's database at our path: keep it, do not add our table to it.
    if (!otherTable.empty())
        return OpenFailure{Trouble::Foreign, "has an unexpected layout (no prefs table, but table " + otherTable + ")"};
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "creating the prefs table");
    return std::nullopt;
}

// One row of "SELECT key, type, ivalue, svalue" (from column `first` on); nullopt when it does not
// read as a value of its type under a text key.
std::optional<std::pair<std::string, Value>> DecodeRow(sqlite3_stmt* st, int first) {
    const int keyCol = first, typeCol = first + 1, intCol = first + 2, textCol = first + 3;
    if (sqlite3_column_type(st, keyCol) != SQLITE_TEXT) return std::nullopt;
    std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, keyCol)), sqlite3_column_bytes(st, keyCol));
    const int64_t i = sqlite3_column_int64(st, intCol);
    const bool hasInt = sqlite3_column_type(st, intCol) == SQLITE_INTEGER;
    std::optional<Value> value;
    switch (static_cast<Kind>(sqlite3_column_int(st, typeCol))) {
    case Kind::Int:
        if (hasInt && i >= INT32_MIN && i <= INT32_MAX) value = static_cast<int32_t>(i);
        break;
    case Kind::Float:
        if (hasInt && i >= 0 && i <= UINT32_MAX) value = std::bit_cast<float>(static_cast<uint32_t>(i));
        break;
    case Kind::String:
        if (sqlite3_column_type(st, textCol) == SQLITE_TEXT || sqlite3_column_type(st, textCol) == SQLITE_BLOB)
            value = std::string(reinterpret_cast<const char*>(sqlite3_column_blob(st, textCol)),
                                sqlite3_column_bytes(st, textCol));
        break;
    }
    if (!value) return std::nullopt;
    return std::pair{std::move(key), std::move(*value)};
}

std::optional<OpenFailure> LoadRows(sqlite3* db, const std::filesystem::path& file, Cache& cache) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, svalue FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "reading it");
    int skipped = 0;
    std::string firstSkipped;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (auto row = DecodeRow(st, 0)) {
            cache.insert_or_assign(std::move(row->first), std::move(row->second));
        } else if (skipped++ == 0) {
            firstSkipped.assign(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Failure(db, rc, "reading it");
    // Left in the file (a later Set replaces them) rather than deleted: nothing is thrown away.
    if (skipped > 0)
        Debug::LogWarning(Concat("PlayerPrefs: ignored ", skipped, " unreadable entr", skipped == 1 ? "y" : "ies", " in ",
                                 file.string(), " (first: key '", firstSkipped, "')"));
    return std::nullopt;
}

std::optional<OpenFailure> TryOpen(const std::filesystem::path& file, Connection& conn, Cache& cache) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    int rc = sqlite3_open_v2(file.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Failure(conn.db, rc);
    sqlite3_extended_result_codes(conn.db, 1);
    sqlite3_busy_timeout(conn.db, 250);
    // Until the file has passed its checks, closing must not checkpoint a WAL into it.
    sqlite3_db_config(conn.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string answer;
    rc = QueryText(conn.db, "PRAGMA integrity_check(1)", answer);
    if (rc != SQLITE_OK) return Failure(conn.db, rc);
    if (answer != "ok") return OpenFailure{Trouble::Damaged, "is corrupt (integrity check: " + answer + ")"};
    // SQLite falls back to reading a file it may not write; saving into it would fail at every Set.
    if (existed && sqlite3_db_readonly(conn.db, "main") == 1)
        return OpenFailure{Trouble::Unopenable, "could not be opened for writing (it is read-only to this user)"};

    // Before anything is changed: someone else's database at our path is left exactly as it is.
    if (auto f = CheckSchema(conn.db)) return f;

    rc = QueryText(conn.db, "PRAGMA journal_mode=WAL", answer);
    if (rc != SQLITE_OK) return Failure(conn.db, rc, "switching to WAL");
    if (answer != "wal")
        Debug::LogWarning(Concat("PlayerPrefs: ", file.string(), " could not use a WAL journal (got ", answer,
                                 "); writes stay durable but slower"));
    rc = sqlite3_exec(conn.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(conn.db, rc, "setting synchronous");

    if (auto f = LoadRows(conn.db, file, cache)) return f;

    auto prepare = [&](const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v3(conn.db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
    };
    if ((rc = prepare("INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)",
                      &conn.upsert)) != SQLITE_OK ||
        (rc = prepare("DELETE FROM prefs WHERE key = ?1", &conn.erase)) != SQLITE_OK ||
        (rc = prepare("DELETE FROM prefs", &conn.eraseAll)) != SQLITE_OK)
        return Failure(conn.db, rc, "preparing statements");
    return std::nullopt;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += suffix;
    return out;
}

// Renames file and its -wal/-shm companions to the first "<file>.corrupt-<N>" not yet taken, so an
// earlier moved-aside file is never overwritten and SQLite can still open the copy with its WAL.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error) {
    static constexpr std::string_view kCompanions[] = {"", "-wal", "-shm"};
    auto taken = [](const std::filesystem::path& p) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
    };
    for (int n = 1; n < 1000000; ++n) {
        const std::filesystem::path target = WithSuffix(file, ".corrupt-" + std::to_string(n));
        bool free = true;
        for (auto c : kCompanions) free = free && !taken(WithSuffix(target, c));
        if (!free) continue;
        for (auto c : kCompanions) {
            const auto from = WithSuffix(file, c);
            if (!taken(from)) continue;
            std::error_code ec;
            std::filesystem::rename(from, WithSuffix(target, c), ec);
            if (ec) {
                error = "could not rename " + from.string() + ": " + ec.message();
                return std::nullopt;
            }
        }
        return target;
    }
    error = "no free .corrupt-<N> name";
    return std::nullopt;
}

// ---- salvage -----------------------------------------------------------------------------------

struct Salvage {
    bool ours = false;      // the file still reads as a prefs table of our layout
    int carried = 0;
    int lost = 0;           // entries known to be there that did not read
    bool listedAll = false; // every entry could at least be listed, so `lost` is exact
};

// Reads every entry that still reads from a damaged file, without writing to it: the table in rowid
// order both ways (a bad page stops a scan, so the other direction reaches the rows past it), then
// the key index for rows the table scans could not reach.
Salvage SalvageRows(const std::filesystem::path& file, Cache& out) {
    Salvage result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return result;
    }
    sqlite3_extended_result_codes(db, 1);
    std::vector<Column> columns;
    if (ReadColumns(db, columns) != SQLITE_OK || columns != kExpectedColumns) {
        sqlite3_close_v2(db);
        return result;
    }
    result.ours = true;
    std::set<std::string, std::less<>> known, read;
    auto scan = [&](const char* sql, std::string_view key = {}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        if (!key.empty()) sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string name(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            known.insert(name);
            if (sqlite3_column_count(st) == 1 || read.contains(name)) continue;
            if (auto row = DecodeRow(st, 0)) {
                out.insert_or_assign(std::move(row->first), std::move(row->second));
                read.insert(std::move(name));
            }
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    result.listedAll = scan("SELECT key, type, ivalue, svalue FROM prefs ORDER BY rowid");
    if (!result.listedAll) {
        scan("SELECT key, type, ivalue, svalue FROM prefs ORDER BY rowid DESC");
        result.listedAll = scan("SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key");
        std::vector<std::string> missing;
        for (const std::string& k : known)
            if (!read.contains(k)) missing.push_back(k);
        for (const std::string& k : missing) scan("SELECT key, type, ivalue, svalue FROM prefs WHERE key = ?1", k);
    }
    sqlite3_close_v2(db);
    result.carried = static_cast<int>(read.size());
    result.lost = static_cast<int>(known.size() - read.size());
    return result;
}

std::string SalvageNote(const Salvage& r) {
    if (!r.ours) return "";
    std::string note = Concat(" with the ", r.carried, " entr", r.carried == 1 ? "y" : "ies", " that still read");
    if (r.lost == 0 && r.listedAll) return note + "; none were lost";
    if (r.listedAll) return note + Concat("; ", r.lost, " could not be read and are lost");
    if (r.lost == 0) return note + "; an unknown number could not be read";
    return note + Concat("; at least ", r.lost, " could not be read and are lost");
}

// Values of a file this session may not write, when it can still be read.
bool LoadReadOnly(const std::filesystem::path& file, Cache& cache) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    std::vector<Column> columns;
    ok = ok && ReadColumns(db, columns) == SQLITE_OK && columns == kExpectedColumns;
    if (ok) {
        Cache loaded;
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ok = !LoadRows(db, file, loaded);
        if (ok) cache = std::move(loaded);
    }
    sqlite3_close_v2(db);
    return ok;
}

// ---- writing -----------------------------------------------------------------------------------

std::string ErrorText() {
    const Store& s = S();
    return s.conn.db ? sqlite3_errmsg(s.conn.db) : "the database is closed";
}

void LogUnsaved(std::string_view what, const std::string& why) {
    Debug::LogError(Concat("PlayerPrefs: could not ", what, " in ", S().file.string(), " (", why,
                           "); the change holds only until the game quits"));
}

// Runs one prepared write: committed at once, or into the open Batch's transaction.
void Run(sqlite3_stmt* st, std::string_view action, std::string_view key) {
    Store& s = S();
    const std::string what = Concat(action, key.empty() ? "" : " '", key, key.empty() ? "" : "'");
    if (s.batchDepth == 0) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) LogUnsaved(what, ErrorText());
        return;
    }
    s.batchKeys.push_back(what);
    if (s.batchFailed) {
        sqlite3_reset(st);
        return;
    }
    int rc = SQLITE_DONE;
    if (!s.transactionOpen) {
        rc = sqlite3_exec(s.conn.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) s.transactionOpen = true;
    }
    if (s.transactionOpen) rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        s.batchFailed = true;
        s.batchError = ErrorText();
    }
}

// The outermost Batch has ended: its writes land together, or none of them does.
void FinishBatch() {
    Store& s = S();
    if (s.transactionOpen) {
        if (!s.batchFailed && sqlite3_exec(s.conn.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            s.batchFailed = true;
            s.batchError = ErrorText();
        }
        if (s.batchFailed && !sqlite3_get_autocommit(s.conn.db))
            sqlite3_exec(s.conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
        s.transactionOpen = false;
    }
    if (s.batchFailed) {
        std::string keys;
        for (const std::string& k : s.batchKeys) keys += (keys.empty() ? "" : ", ") + k;
        LogUnsaved(keys, s.batchError);
    }
    s.batchFailed = false;
    s.batchError.clear();
    s.batchKeys.clear();
}

// Binds key and kind; the caller binds the value columns it uses and the rest stay NULL.
sqlite3_stmt* BeginUpsert(std::string_view key, Kind kind) {
    sqlite3_stmt* st = S().conn.upsert;
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(kind));
    return st;
}

void BindValue(sqlite3_stmt* st, const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        // The exact bits go in ivalue: a REAL column turns NaN into NULL and may keep -0 as 0.
        // fvalue is only for people looking into the file.
        sqlite3_bind_int64(st, 3, std::bit_cast<uint32_t>(*f));
        sqlite3_bind_double(st, 4, *f);
    } else {
        const auto& text = std::get<std::string>(v);
        sqlite3_bind_text(st, 5, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
}

Kind KindOf(const Value& v) {
    return std::holds_alternative<int32_t>(v) ? Kind::Int : std::holds_alternative<float>(v) ? Kind::Float : Kind::String;
}

// The salvaged entries of a damaged file, written into the fresh one in one transaction.
bool CarryOver(const Cache& rows, std::string& why) {
    Store& s = S();
    if (rows.empty()) return true;
    if (sqlite3_exec(s.conn.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = ErrorText();
        return false;
    }
    for (const auto& [key, value] : rows) {
        sqlite3_stmt* st = BeginUpsert(key, KindOf(value));
        BindValue(st, value);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            why = ErrorText();
            sqlite3_exec(s.conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (sqlite3_exec(s.conn.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = ErrorText();
        if (!sqlite3_get_autocommit(s.conn.db)) sqlite3_exec(s.conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

template <class T>
const T* Find(std::string_view key) {
    const Cache& cache = S().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
}

Value& Slot(std::string_view key) {
    Cache& cache = S().cache;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Value{}).first;
    return it->second;
}

constexpr const char* kMemoryOnly = "preferences are kept in memory only for this session";

} // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
    Close();
    Store& s = S();

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        Debug::LogError(Concat("PlayerPrefs: could not create folder ", file.parent_path().string(), " (", ec.message(),
                               "); ", kMemoryOnly));
        return false;
    }

    Connection conn;
    Cache cache;
    std::optional<OpenFailure> failure = TryOpen(file, conn, cache);
    if (failure && failure->trouble != Trouble::Unopenable) {
        conn.Close(false);
        cache.clear();
        std::string error;
        if (auto moved = MoveAside(file, error)) {
            Cache salvaged;
            const Salvage salvage = failure->trouble == Trouble::Damaged ? SalvageRows(*moved, salvaged) : Salvage{};
            std::string movedText = Concat("PlayerPrefs: database ", file.string(), " ", failure->what, "; moved it to ",
                                           moved->string());
            failure = TryOpen(file, conn, cache);
            if (!failure) {
                s.conn = std::move(conn);
                s.file = file;
                std::string why;
                if (!CarryOver(salvaged, why))
                    Debug::LogError(Concat("PlayerPrefs: could not carry the salvaged entries into ", file.string(), " (",
                                           why, "); they hold only until the game quits"));
                for (auto& [key, value] : salvaged) cache.insert_or_assign(key, std::move(value));
                s.cache = std::move(cache);
                Debug::LogError(movedText + " and started a fresh one" + SalvageNote(salvage));
                return true;
            }
            // Moved aside, but no fresh file either: the salvaged entries last this session.
            Debug::LogError(movedText + SalvageNote(salvage));
            cache = std::move(salvaged);
        } else {
            failure->what += "; " + error;
        }
    } else if (failure) {
        conn.Close(false);
        cache.clear();
        if (LoadReadOnly(file, cache))
            failure->what += Concat("; left it as it is and loaded its ", cache.size(), " entr",
                                    cache.size() == 1 ? "y" : "ies", ", but nothing is saved");
        else
            failure->what += "; left it as it is";
    }
    if (failure) {
        Debug::LogError(Concat("PlayerPrefs: database ", file.string(), " ", failure->what, "; ", kMemoryOnly));
        s.cache = std::move(cache);
        return false;
    }
    s.conn = std::move(conn);
    s.cache = std::move(cache);
    s.file = file;
    return true;
}

bool PlayerPrefs::OpenDefault() { return Open(UserData::DataDir() / "prefs.db"); }

void PlayerPrefs::Close() {
    Store& s = S();
    // Half a decision is never written: a Batch still open loses its writes.
    if (!s.batchKeys.empty()) {
        if (!s.batchFailed) {
            s.batchFailed = true;
            s.batchError = "the store was closed before the batch ended";
        }
        FinishBatch();
    }
    s.conn.Close(true);
    s.cache.clear();
    s.file.clear();
}

bool PlayerPrefs::IsOpen() { return S().conn.db != nullptr; }

bool PlayerPrefs::Flush() {
    Store& s = S();
    if (!s.conn.db) return true;
    // A Batch still open commits what it holds: the system may end the app before the Batch would
    // have. Its later writes start a transaction of their own.
    if (s.transactionOpen && !s.batchFailed) {
        if (sqlite3_exec(s.conn.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            s.transactionOpen = false;
            s.batchKeys.clear();
        } else {
            s.batchFailed = true;
            s.batchError = ErrorText();
        }
    }
    const int rc = sqlite3_wal_checkpoint_v2(s.conn.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Debug::LogWarning(Concat("PlayerPrefs: could not fold the journal into ", s.file.string(), " (",
                             sqlite3_errmsg(s.conn.db), "); every value is still saved in the journal"));
    return false;
}

std::filesystem::path PlayerPrefs::FilePath() { return S().file; }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int32_t* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string defaultValue) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::move(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) {
    Slot(key) = value;
    if (!IsOpen()) return;
    sqlite3_stmt* st = BeginUpsert(key, Kind::Int);
    BindValue(st, Value{value});
    Run(st, "save", key);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Slot(key) = value;
    if (!IsOpen()) return;
    sqlite3_stmt* st = BeginUpsert(key, Kind::Float);
    BindValue(st, Value{value});
    Run(st, "save", key);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Value& slot = Slot(key);
    if (auto* s = std::get_if<std::string>(&slot)) s->assign(value);
    else slot = std::string(value);
    if (!IsOpen()) return;
    sqlite3_stmt* st = BeginUpsert(key, Kind::String);
    sqlite3_bind_text(st, 5, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    Run(st, "save", key);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    const Cache& cache = S().cache;
    return cache.find(key) != cache.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& s = S();
    if (auto it = s.cache.find(key); it != s.cache.end()) s.cache.erase(it);
    if (!IsOpen()) return;
    sqlite3_bind_text(s.conn.erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Run(s.conn.erase, "delete", key);
}

void PlayerPrefs::DeleteAll() {
    Store& s = S();
    s.cache.clear();
    if (!IsOpen()) return;
    Run(s.conn.eraseAll, "delete all preferences", {});
}

PlayerPrefs::Batch::Batch() { ++S().batchDepth; }

PlayerPrefs::Batch::~Batch() {
    Store& s = S();
    if (--s.batchDepth == 0) FinishBatch();
}

bool PlayerPrefs::InBatch() { return S().batchDepth > 0; }

} // namespace engine
