#pragma once
// Saved preferences: typed values by name (int32, float, string) in one process-wide store.
// Backed by one SQLite database (WAL journal, synchronous FULL); every Set and Delete is its own
// committed transaction, so a value is durable the moment the call returns, except inside a Batch,
// whose writes commit together when it ends. Reads come from an in-memory copy and never touch the
// database. Until Open (and after Close) the store lives in memory only, so code that uses it needs
// no file in tests.
//
// Main thread only: nothing here locks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    /// Opens file (creating its folders) and loads it, replacing whatever the store held. A file that
    /// is not a database, is corrupt or is someone else's database is moved aside to
    /// "<file>.corrupt-<N>" and a fresh database is started with every entry that still reads carried
    /// over; the log says how many were lost. A file that cannot be opened (permissions, a lock, a
    /// folder in its place) or written is left exactly as it is: its values are loaded when they can
    /// be read, and nothing is saved this session. False when no database is open; the store then
    /// runs in memory.
    static bool Open(const std::filesystem::path& file);
    /// Open(UserData::DataDir() / "prefs.db").
    static bool OpenDefault();
    /// Closes the database and empties the store; it runs in memory afterwards.
    static void Close();
    static bool IsOpen();
    /// The open database file; empty when running in memory.
    static std::filesystem::path FilePath();

    /// defaultValue when the key is missing or holds another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string defaultValue = {});

    /// Replaces the key whatever type it held. A failed write is logged; the value is kept in memory.
    /// Inside a Batch the write joins the batch's transaction.
    static void SetInt(std::string_view key, int32_t value);
    /// Reads back as exactly the same float (NaN payloads and -0 included).
    static void SetFloat(std::string_view key, float value);
    /// Any bytes.
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Nothing to do: every Set is already committed.
    static void Save() {}
    /// Called before the app may be stopped without warning (it goes to the background): every
    /// Set is committed already, except inside a Batch, whose writes so far commit now; and this
    /// also folds the journal into the database file, so that the file alone (a backup the system
    /// copies while the app sleeps) holds every value. False, with a console line, when the fold
    /// fails; the values are still safe in the journal.
    static bool Flush();

    /// The writes of one decision (a win's coins and unlock, a purchase's coins and rifle) commit
    /// together or not at all. Every Set and Delete made while at least one Batch is alive joins one
    /// transaction, committed when the outermost Batch ends. Reads see the new values at once. A
    /// failed commit is logged and writes nothing; the values stay in memory for the session, as for
    /// a failed write. Closing the store inside a Batch drops its unsaved writes.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    /// A Batch is alive.
    static bool InBatch();
};

} // namespace engine
