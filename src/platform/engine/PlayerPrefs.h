#pragma once
// Saved preferences: typed values by name (int32, float, string) in one process-wide store.
// Backed by one SQLite database (WAL journal, synchronous FULL); every Set and Delete is its own
// committed transaction, so a value is durable the moment the call returns. Reads come from an
// in-memory copy and never touch the database. Until Open (and after Close) the store lives in
// memory only, so code that uses it needs no file in tests.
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
    /// cannot be opened, is not a database or is corrupt is moved aside to "<file>.corrupt-<N>" with an
    /// error in the log, and a fresh database is started. False if no database could be had at all;
    /// the store then runs in memory.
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
    /// Set is committed already, and this also folds the journal into the database file, so that
    /// the file alone (a backup the system copies while the app sleeps) holds every value. False,
    /// with a console line, when the fold fails; the values are still safe in the journal.
    static bool Flush();
};

} // namespace engine
