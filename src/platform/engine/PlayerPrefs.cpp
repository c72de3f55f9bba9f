#include "platform/engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <bit>
#include <functional>
#include <optional>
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

// Why an open failed. Damaged files are moved aside; anything else (a lock, a full disk) would
// fail the same way for a fresh file, so the file is left alone.
struct OpenFailure {
    bool damaged;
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
    if (IsDamage(rc)) return {true, "is corrupt (" + why + ")"};
    return {false, "could not be opened (" + why + ")"};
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

std::optional<OpenFailure> CheckSchema(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "reading its layout");
    std::vector<Column> columns;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto text = [&](int i) {
            auto* t = sqlite3_column_text(st, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        columns.push_back({text(1), text(2), sqlite3_column_int(st, 5)});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Failure(db, rc, "reading its layout");
    if (columns == kExpectedColumns) return std::nullopt;
    if (!columns.empty()) return OpenFailure{true, "has an unexpected layout (table prefs has other columns)"};

    std::string otherTable;
    rc = QueryText(db, "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' LIMIT 1", otherTable);
    if (rc != SQLITE_OK) return Failure(db, rc, "reading its layout");
    // Someone else's database at our path: keep it, do not add our table to it.
    if (!otherTable.empty()) return OpenFailure{true, "has an unexpected layout (no prefs table, but table " + otherTable + ")"};
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "creating the prefs table");
    return std::nullopt;
}

std::optional<OpenFailure> LoadRows(sqlite3* db, const std::filesystem::path& file, Cache& cache) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, svalue FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "reading it");
    int skipped = 0;
    std::string firstSkipped;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        const int64_t i = sqlite3_column_int64(st, 2);
        const bool hasInt = sqlite3_column_type(st, 2) == SQLITE_INTEGER;
        std::optional<Value> value;
        switch (static_cast<Kind>(sqlite3_column_int(st, 1))) {
        case Kind::Int:
            if (hasInt && i >= INT32_MIN && i <= INT32_MAX) value = static_cast<int32_t>(i);
            break;
        case Kind::Float:
            if (hasInt && i >= 0 && i <= UINT32_MAX) value = std::bit_cast<float>(static_cast<uint32_t>(i));
            break;
        case Kind::String:
            if (sqlite3_column_type(st, 3) == SQLITE_TEXT || sqlite3_column_type(st, 3) == SQLITE_BLOB)
                value = std::string(reinterpret_cast<const char*>(sqlite3_column_blob(st, 3)), sqlite3_column_bytes(st, 3));
            break;
        }
        if (value && sqlite3_column_type(st, 0) == SQLITE_TEXT) {
            cache.insert_or_assign(std::move(key), std::move(*value));
        } else if (skipped++ == 0) {
            firstSkipped = std::move(key);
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
    if (rc != SQLITE_OK) {
        OpenFailure f = Failure(conn.db, rc);
        f.damaged = f.damaged || existed; // a file we may not open is as good as damaged to us
        return f;
    }
    sqlite3_extended_result_codes(conn.db, 1);
    sqlite3_busy_timeout(conn.db, 250);
    // Until the file has passed its checks, closing must not checkpoint a WAL into it.
    sqlite3_db_config(conn.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string answer;
    rc = QueryText(conn.db, "PRAGMA integrity_check(1)", answer);
    if (rc != SQLITE_OK) {
        OpenFailure f = Failure(conn.db, rc);
        f.damaged = f.damaged || (rc & 0xff) == SQLITE_CANTOPEN;
        return f;
    }
    if (answer != "ok") return OpenFailure{true, "is corrupt (integrity check: " + answer + ")"};

    rc = QueryText(conn.db, "PRAGMA journal_mode=WAL", answer);
    if (rc != SQLITE_OK) return Failure(conn.db, rc, "switching to WAL");
    if (answer != "wal")
        Debug::LogWarning(Concat("PlayerPrefs: ", file.string(), " could not use a WAL journal (got ", answer,
                                 "); writes stay durable but slower"));
    rc = sqlite3_exec(conn.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(conn.db, rc, "setting synchronous");

    if (auto f = CheckSchema(conn.db)) return f;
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

bool Check(int rc, std::string_view action, std::string_view key) {
    if (rc == SQLITE_DONE) return true;
    Store& s = S();
    Debug::LogError(Concat("PlayerPrefs: could not ", action, key.empty() ? "" : " '", key, key.empty() ? "" : "'",
                           " in ", s.file.string(), " (", sqlite3_errmsg(s.conn.db),
                           "); the change holds only until the game quits"));
    return false;
}

void Run(sqlite3_stmt* st, std::string_view action, std::string_view key) {
    Check(sqlite3_step(st), action, key);
    sqlite3_reset(st);
}

// Binds key and kind; the caller binds the value columns it uses and the rest stay NULL.
sqlite3_stmt* BeginUpsert(std::string_view key, Kind kind) {
    sqlite3_stmt* st = S().conn.upsert;
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(kind));
    return st;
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

} // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
    Close();
    Store& s = S();

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        Debug::LogError(Concat("PlayerPrefs: could not create folder ", file.parent_path().string(), " (", ec.message(),
                               "); preferences are kept in memory only for this session"));
        return false;
    }

    Connection conn;
    Cache cache;
    std::optional<OpenFailure> failure = TryOpen(file, conn, cache);
    if (failure && failure->damaged) {
        conn.Close(false);
        cache.clear();
        std::string error;
        if (auto moved = MoveAside(file, error)) {
            Debug::LogError(Concat("PlayerPrefs: database ", file.string(), " ", failure->what, "; moved it to ",
                                   moved->string(), " and started a fresh one"));
            failure = TryOpen(file, conn, cache);
        } else {
            failure->what += "; " + error;
        }
    }
    if (failure) {
        Debug::LogError(Concat("PlayerPrefs: database ", file.string(), " ", failure->what,
                               "; preferences are kept in memory only for this session"));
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
    s.conn.Close(true);
    s.cache.clear();
    s.file.clear();
}

bool PlayerPrefs::IsOpen() { return S().conn.db != nullptr; }

bool PlayerPrefs::Flush() {
    Store& s = S();
    if (!s.conn.db) return true;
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
    sqlite3_bind_int(st, 3, value);
    Run(st, "save", key);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Slot(key) = value;
    if (!IsOpen()) return;
    sqlite3_stmt* st = BeginUpsert(key, Kind::Float);
    // The exact bits go in ivalue: a REAL column turns NaN into NULL and may keep -0 as 0.
    // fvalue is only for people looking into the file.
    sqlite3_bind_int64(st, 3, std::bit_cast<uint32_t>(value));
    sqlite3_bind_double(st, 4, value);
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

} // namespace engine
