/*
 * Checks that the preference store keeps its values in an SQLite file and never loses a player's
 * save when something goes wrong. The static PlayerPrefs holds values in memory and, once Open has
 * succeeded, writes them to the file; Reopen drops the memory copy, so what is read afterwards
 * must have come from disk. Tests damage, lock or block the file through plain file access or a
 * second SQLite connection, then look at the return value of Open, the logged errors and the bytes
 * on disk. Bad content is moved aside and replaced, while a file that can't be opened stays
 * untouched and the session runs from memory.
 */
#include "platform/engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <map>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "platform/engine/Debug.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so a file can be compared exactly with an earlier copy.
// A file that can't be opened reads as an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. It does not create folders, so the callers make the parent directory
// first.
void WriteBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Uses its own connection, so a test can build a database that PlayerPrefs had no part in.
// sqlite3_open creates the file if needed, but not its folder.
void Exec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives a test its own folder, a path for the save and a list of the errors logged so far.
// PlayerPrefs is static, so TearDown has to close it, or the next test would start with this one's
// file still open.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing creates "nested" beforehand in the plain cases, so Open has to make the missing
        // folder itself.
        file = dir / "nested" / "prefs.db";
        sink = Debug::AddSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        // Closed while the sink is still attached, and the sink is removed before the fixture it
        // points to goes away.
        PlayerPrefs::Close();
        Debug::RemoveSink(sink);
    }
    // After this, values that lived in memory alone are gone; a test that reads them back is
    // testing the file.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(file));
    }

    testdata::TestDataDir dir{"prefs"};
    fs::path file;
    std::vector<std::string> errors;
    int sink = 0;
};

TEST_F(PlayerPrefsTest, ValuesSurviveReopen) {
    // Quotes, a piece of SQL, non-ASCII text, a control byte and 0xff, which is not valid UTF-8.
    // It is used as a value and as a key, so both have to be stored as plain data and not become
    // part of a statement.
    const std::string tricky = "it's \"quoted\"'); DROP TABLE prefs; -- Zoë ✓ \x01\xff";
    // The length is given because a string built from the bare literal would end at the zero byte.
    const std::string withNul("a\0b", 3);
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_TRUE(fs::exists(file));
    PlayerPrefs::SetInt("level", 7);
    PlayerPrefs::SetInt("min", std::numeric_limits<int32_t>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<int32_t>::max());
    PlayerPrefs::SetFloat("sens", 0.1f);
    // Negative zero compares equal to zero, so the check further down looks at the sign bit. Its
    // default of 1.0 is positive, so a missing key would fail there as well.
    PlayerPrefs::SetFloat("negzero", -0.0f);
    // SQLite turns a NaN bound as a floating-point value into NULL, so it can't simply be stored
    // and read back like the other numbers. NaN is not equal to itself, hence isnan in the check.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString("name", tricky);
    PlayerPrefs::SetString(tricky, "key with quotes");
    PlayerPrefs::SetString("nul", withNul);
    PlayerPrefs::SetString("empty", "");
    // The same key is set first as a number and then as text; after the reopen the text must be
    // there and the number gone.
    PlayerPrefs::SetInt("changed", 1);
    PlayerPrefs::SetString("changed", "now text");
    PlayerPrefs::SetInt("level", 8);

    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 8);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PlayerPrefs::GetFloat("sens"), 0.1f);
    EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("negzero", 1.0f)));
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetString("name"), tricky);
    EXPECT_EQ(PlayerPrefs::GetString(tricky), "key with quotes");
    EXPECT_EQ(PlayerPrefs::GetString("nul"), withNul);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // The default differs from the stored value, so getting "" back shows that an empty string
    // counts as set.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetString("changed"), "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("changed", -1), -1);
    // The message after << is evaluated on failure alone, which is when the list has a first
    // entry.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Each case runs on the in-memory store and on a reopened file, so the loader keeps types too.
TEST_F(PlayerPrefsTest, ReadingAsAnotherTypeGivesTheDefault) {
    enum Kind { Int, Float, String };
    struct Case {
        Kind stored;
        Kind read;
        std::string expected; // as text, to keep one table
    };
    // The defaults -9, -1.5 and "dflt" differ from the stored 5, 2.25 and "12", so the result
    // tells which one came back. Text "12" read as Int must give -9: it is not parsed as a number.
    const std::vector<Case> cases = {
        {Int, Int, "5"},        {Int, Float, "-1.5"},     {Int, String, "dflt"},
        {Float, Float, "2.25"}, {Float, Int, "-9"},       {Float, String, "dflt"},
        {String, String, "12"}, {String, Int, "-9"},      {String, Float, "-1.5"},
    };
    auto store = [](const std::string& key, Kind kind) {
        if (kind == Int) PlayerPrefs::SetInt(key, 5);
        if (kind == Float) PlayerPrefs::SetFloat(key, 2.25f);
        if (kind == String) PlayerPrefs::SetString(key, "12");
    };
    auto read = [](const std::string& key, Kind kind) -> std::string {
        if (kind == Int) return std::to_string(PlayerPrefs::GetInt(key, -9));
        // 2.25 and -1.5 are exact in binary, so their text form is not blurred by rounding.
        if (kind == Float) return FormatNumber(PlayerPrefs::GetFloat(key, -1.5f));
        return PlayerPrefs::GetString(key, "dflt");
    };
    // One key per row of the table, so the cases do not overwrite each other.
    auto keyOf = [](size_t i) { return "k" + std::to_string(i); };

    for (bool onFile : {false, true}) {
        if (onFile) {
            ASSERT_TRUE(PlayerPrefs::Open(file));
        }
        // Every key first holds another type, so each case also checks that a Set replaces it.
        for (size_t i = 0; i < cases.size(); ++i) store(keyOf(i), cases[i].stored == String ? Int : String);
        // Replaces the placeholder of another type with the value under test, before the file is
        // closed and read again.
        for (size_t i = 0; i < cases.size(); ++i) store(keyOf(i), cases[i].stored);
        if (onFile) Reopen();
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(read(keyOf(i), cases[i].read), cases[i].expected)
                << (onFile ? "file" : "memory") << ", case " << i;
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, DeletionsAreDurable) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetFloat("b", 2.0f);
    PlayerPrefs::SetString("c", "3");
    PlayerPrefs::DeleteKey("b");
    // Deleting a key that was never set must be harmless; the empty error list at the end covers
    // it.
    PlayerPrefs::DeleteKey("never-set");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    Reopen();
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    // The default 4.0 differs from the deleted 2.0, so an old value coming back would show.
    EXPECT_EQ(PlayerPrefs::GetFloat("b", 4.0f), 4.0f);
    EXPECT_TRUE(PlayerPrefs::HasKey("c"));

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    // Written after DeleteAll, so it must survive while "a" and "c" stay gone: clearing empties
    // the store but leaves it usable.
    PlayerPrefs::SetInt("after", 9);
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerPrefsTest, CorruptFileIsMovedAsideNeverOverwritten) {
    const std::string first = "this is not a database, just garbage bytes \x00\x13\x37 and more";
    const std::string second(5000, '\xAB');
    // The number rises with each file moved aside, so a second bad file does not replace the first
    // one kept.
    const fs::path aside1 = file.string() + ".corrupt-1", aside2 = file.string() + ".corrupt-2";
    fs::create_directories(file.parent_path());

    WriteBytes(file, first);
    // Open still succeeds, because a fresh file takes the place of the corrupt one; the error line
    // tells where the old one went.
    ASSERT_TRUE(PlayerPrefs::Open(file));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string() + " is corrupt"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("moved it to " + aside1.string()), std::string::npos) << errors[0];
    EXPECT_EQ(ReadBytes(aside1), first);
    PlayerPrefs::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
    // Closed first, so the file can be overwritten from outside without a connection still holding
    // it.
    PlayerPrefs::Close();

    WriteBytes(file, second);
    ASSERT_TRUE(PlayerPrefs::Open(file));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("moved it to " + aside2.string()), std::string::npos) << errors[1];
    EXPECT_EQ(ReadBytes(aside1), first);
    EXPECT_EQ(ReadBytes(aside2), second);
    // "fresh" was in the file that the second lot of garbage replaced, so it can't come back from
    // anywhere.
    EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
    PlayerPrefs::SetString("works", "yes");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("works"), "yes");
    // The reopen finds a sound file and adds no error to the two already logged.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(PlayerPrefsTest, EveryKindOfBadFileIsMovedAside) {
    struct Case {
        const char* name;
        // Gets a path that does not exist yet, in an existing folder, and leaves a bad file there.
        std::function<void(const fs::path&)> damage;
        const char* reason; // part of the logged line
    };
    const std::vector<Case> cases = {
        {"damaged pages",
         [](const fs::path& f) {
             ASSERT_TRUE(PlayerPrefs::Open(f));
             // 300 values of 200 characters are 60000 bytes of text, enough for the table to fill
             // many pages of 4096 bytes.
             for (int i = 0; i < 300; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, 'x'));
             PlayerPrefs::Close();
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // Skips the first 4096 bytes, where SQLite keeps its header and schema, so the file
             // still looks like a database. The 8192 bytes of junk then cover the next two pages
             // of that size.
             io.seekp(4096);
             const std::string junk(8192, '\x5A');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         "is corrupt"},
        {"someone else's database", [](const fs::path& f) { Exec(f, "CREATE TABLE scores(x)"); }, "no prefs table"},
        {"prefs table of another shape", [](const fs::path& f) { Exec(f, "CREATE TABLE prefs(k, v)"); }, "other columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file that the previous case moved aside too, so the name ending in .corrupt-1
        // is free again.
        fs::remove_all(dir);
        fs::create_directories(file.parent_path());
        c.damage(file);
        // Taken after the damage and before Open, as the reference for the copy that is moved
        // aside.
        const std::string bad = ReadBytes(file);
        errors.clear();
        ASSERT_TRUE(PlayerPrefs::Open(file));
        // Compared inside EXPECT_TRUE so that a failure prints the message and not two binary
        // files.
        EXPECT_TRUE(ReadBytes(file.string() + ".corrupt-1") == bad) << "moved aside exactly as it was";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(file.string() + ".corrupt-1"), std::string::npos) << errors[0];
        EXPECT_TRUE(fs::exists(file.string() + ".corrupt-1"));
        PlayerPrefs::SetInt("ok", 3);
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("ok"), 3);
        PlayerPrefs::Close();
    }
}

// A damaged file keeps every entry that still reads; the message says how many did not.
TEST_F(PlayerPrefsTest, ADamagedFileIsSalvagedIntoTheFreshOne) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    std::map<std::string, std::string> written;
    for (int i = 0; i < 400; ++i) {
        // Starting at 1000 gives all keys four digits, so their sorted order is the order they
        // were written in.
        const std::string key = "key" + std::to_string(1000 + i);
        // The letter changes from one key to the next, so a value salvaged under a neighbour's key
        // would be noticed.
        written[key] = std::string(150, static_cast<char>('a' + i % 26));
        PlayerPrefs::SetString(key, written[key]);
    }
    PlayerPrefs::Close();
    // One page in the middle of the table: the rows on it are lost, the ones either side are not.
    const auto size = fs::file_size(file);
    {
        std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
        // The integer divisions round the middle of the file down to a page start. For a file of
        // 86016 bytes, half is 43008, that holds 10 whole pages, and the junk goes to offset
        // 40960.
        io.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096));
        const std::string junk(4096, '\x5A');
        io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string damaged = ReadBytes(file);

    ASSERT_TRUE(PlayerPrefs::Open(file));
    ASSERT_EQ(errors.size(), 1u);
    const std::string& line = errors[0];
    EXPECT_NE(line.find("is corrupt"), std::string::npos) << line;
    EXPECT_NE(line.find("moved it to " + file.string() + ".corrupt-1"), std::string::npos) << line;
    EXPECT_EQ(ReadBytes(file.string() + ".corrupt-1"), damaged) << "the damaged file is kept as it was";

    // Counts the entries that came through. A lost key is allowed, but one that is present must
    // hold exactly what was written.
    int carried = 0;
    for (const auto& [key, value] : written) {
        if (!PlayerPrefs::HasKey(key)) continue;
        ++carried;
        EXPECT_EQ(PlayerPrefs::GetString(key), value) << key;
    }
    // At over 150 bytes an entry, a page of 4096 bytes holds fewer than 30, so one ruined page
    // should cost far less than 100 entries. The upper bound shows that the damage did hit some.
    EXPECT_GT(carried, 300);
    EXPECT_LT(carried, 400);
    // The numbers in the log line have to match what was really found, both carried and lost, and
    // together they make 400.
    EXPECT_NE(line.find("with the " + std::to_string(carried) + " entries that still read"), std::string::npos) << line;
    EXPECT_NE(line.find("; " + std::to_string(400 - carried) + " could not be read and are lost"), std::string::npos)
        << line;
    // The carried entries are in the new file, not only in memory.
    Reopen();
    // Counts back down from the number found before the reopen, so reaching zero means that the
    // same number of entries is on disk.
    for (const auto& [key, value] : written)
        if (PlayerPrefs::HasKey(key)) --carried;
    EXPECT_EQ(carried, 0);
    EXPECT_EQ(errors.size(), 1u);
}

// Permissions, a lock or a folder at the path say nothing about the save: it is left alone, the
// game runs without saving, and says so.
TEST_F(PlayerPrefsTest, AFileThatCannotBeOpenedIsLeftAlone) {
    // Here block makes the file unusable without PlayerPrefs, and unblock undoes it so that the
    // file can be inspected and the next case can start. The last field says whether the old
    // values could still be read.
    struct Case {
        const char* name;
        std::function<void()> block;    // on a file holding gold = 70
        std::function<void()> unblock;
        const char* reason;
        bool valuesLoaded;
    };
    // Shared by two of the lambdas: block opens this connection and unblock closes it, which
    // releases the lock.
    sqlite3* holder = nullptr;
    const std::vector<Case> cases = {
        {"a folder in its place",
         [&] {
             fs::remove(file);
             // The entry inside makes the folder non-empty, and finding it again later shows that
             // the folder was not cleared away.
             fs::create_directories(file / "inside");
         },
         [&] { fs::remove_all(file); }, "could not be opened", false},
        {"held by another copy of the game",
         [&] {
             ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
             // In exclusive locking mode SQLite keeps its lock after COMMIT, so the file stays
             // locked although no transaction is open.
             ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
         },
         [&] { sqlite3_close(holder); }, "locked", false},
        {"unreadable to this user",
         [&] { fs::permissions(file, fs::perms::none); },
         [&] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); }, "could not be opened", false},
        {"read-only to this user",
         [&] { fs::permissions(file, fs::perms::owner_read); },
         [&] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); }, "read-only", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permissions do not stop root.
        if (geteuid() == 0 && std::string_view(c.name).find("to this user") != std::string_view::npos) continue;
        fs::remove_all(dir);
        ASSERT_TRUE(PlayerPrefs::Open(file));
        PlayerPrefs::SetInt("gold", 70);
        PlayerPrefs::Close();
        const std::string before = ReadBytes(file);
        c.block();
        errors.clear();
        // False means that nothing will be saved, even in the read-only case where the values did
        // load.
        EXPECT_FALSE(PlayerPrefs::Open(file));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("left it as it is"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("in memory only"), std::string::npos) << errors[0];
        EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
        // GetInt without a default gives 0, which is what a session that could not read the file
        // sees.
        EXPECT_EQ(PlayerPrefs::GetInt("gold"), c.valuesLoaded ? 70 : 0);
        // Setting a value must still work in this state but must not reach the file, which is
        // compared with its earlier bytes below.
        PlayerPrefs::SetInt("gold", 5);
        PlayerPrefs::Close();
        // Looked up before unblock, which deletes the folder in the first case. The bytes are read
        // after it, when the permissions allow reading again.
        const bool folder = fs::is_directory(file);
        const bool folderKept = folder && fs::exists(file / "inside");
        c.unblock();
        EXPECT_TRUE(folder ? folderKept : ReadBytes(file) == before) << "left as it was";
    }
}

TEST_F(PlayerPrefsTest, ABatchCommitsItsWritesTogether) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("coins", 100);
    PlayerPrefs::SetInt("gun2", 0);
    // Another connection watches the file: nothing of the batch shows until the outermost one ends.
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &watcher), SQLITE_OK);
    // Reads the committed value of a key through the second connection, or -1 if there is no such
    // row. Finalizing the statement ends its read, so the watcher does not stand in the way of the
    // batch's commit.
    auto onFile = [&](const char* key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(watcher, "SELECT ivalue FROM prefs WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    {
        // The batch ends when this object goes out of scope, so the braces decide when the writes
        // reach the file.
        PlayerPrefs::Batch purchase;
        EXPECT_TRUE(PlayerPrefs::InBatch());
        PlayerPrefs::SetInt("coins", 40);
        {
            // Ending the inner batch must not commit: the file still shows the old values after
            // its brace.
            PlayerPrefs::Batch inner;
            PlayerPrefs::SetInt("gun2", 1);
            PlayerPrefs::DeleteKey("gone");
        }
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 40) << "reads see the batch at once";
        // The watcher still sees 100 while the game already reads 40, so the write is waiting in
        // the batch.
        EXPECT_EQ(onFile("coins"), 100);
        EXPECT_EQ(onFile("gun2"), 0);
    }
    EXPECT_FALSE(PlayerPrefs::InBatch());
    EXPECT_EQ(onFile("coins"), 40);
    EXPECT_EQ(onFile("gun2"), 1);
    sqlite3_close(watcher);
    { PlayerPrefs::Batch nothing; }
    // The batch just above made no writes; it must neither log an error nor disturb what was
    // saved.
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 40);
    EXPECT_EQ(PlayerPrefs::GetInt("gun2"), 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PlayerPrefsTest, AFailedBatchWritesNothingAndKeepsItsValuesForTheSession) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("coins", 100);
    PlayerPrefs::SetInt("lastLevelUnlock", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    {
        PlayerPrefs::Batch win;
        // The first write already takes SQLite's write lock, so another connection is turned away
        // from here until the batch ends.
        PlayerPrefs::SetInt("coins", 1400);
        // The player's other copy of the game takes the file between the two writes of the win.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY)
            << "the batch holds the write lock from its first write";
        PlayerPrefs::SetInt("lastLevelUnlock", 2);
    }
    EXPECT_TRUE(errors.empty());

    // This succeeds now because the batch has committed and let go of the lock. Held here, it
    // makes the next batch fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        PlayerPrefs::Batch win;
        PlayerPrefs::SetInt("coins", 2700);
        PlayerPrefs::SetInt("lastLevelUnlock", 3);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(errors.size(), 1u) << "one line for the whole batch";
    // The one message names both keys, so the log shows everything that was not saved.
    EXPECT_NE(errors[0].find("'coins', save 'lastLevelUnlock'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("until the game quits"), std::string::npos) << errors[0];
    // The game goes on with the values the player has just earned, although they are not on disk.
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2700);
    EXPECT_EQ(PlayerPrefs::GetInt("lastLevelUnlock"), 3);
    Reopen();
    // Both keys fall back to the last batch that was committed, 1400 and 2, never to one new value
    // and one old.
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1400);
    EXPECT_EQ(PlayerPrefs::GetInt("lastLevelUnlock"), 2);

    // Closing in the middle of a decision drops it rather than write half of it.
    errors.clear();
    {
        PlayerPrefs::Batch win;
        PlayerPrefs::SetInt("coins", 9999);
        // The batch object is still alive here and ends after the store has closed, which must not
        // add a second error or write anything.
        PlayerPrefs::Close();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("closed before the batch ended"), std::string::npos) << errors[0];
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1400);
}

TEST_F(PlayerPrefsTest, NoPlaceForAFileFallsBackToMemory) {
    const fs::path blocker = dir / "blocker";
    fs::create_directories(dir);
    // An ordinary file stands where the path needs a folder, so the folder for prefs.db can't be
    // created.
    WriteBytes(blocker, "a file where the folder should be");
    EXPECT_FALSE(PlayerPrefs::Open(blocker / "prefs.db"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(blocker.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetString("still", "works");
    EXPECT_EQ(PlayerPrefs::GetString("still"), "works");
    // The file in the way belongs to someone else as far as the store knows, so it must not be
    // removed or changed.
    EXPECT_EQ(ReadBytes(blocker), "a file where the folder should be");
}

TEST_F(PlayerPrefsTest, FailedWriteIsLoggedAndKeptForTheSession) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("gold", 10);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock without writing anything, so the next SetInt finds the
    // file busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    PlayerPrefs::SetInt("gold", 20);
    // Releases the lock before the reopen, so the value read at the end comes from the file and
    // not from a failed Open.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'gold'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 20);
    Reopen();
    // The value 20 lived in memory alone, so the reopen brings back the 10 that was written before
    // the lock.
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 10);
}

} // namespace
