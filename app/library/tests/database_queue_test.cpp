#include "app/library/database_queue.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/library/database_error.hpp"
#include "app/library/database_migrator.hpp"
#include "app/library/tests/temporary_folder.hpp"

namespace quorvane::library {
namespace {

using testing_support::TemporaryFolder;

// A migration "tables": a parent with one row and a child row referring to it by `reference`.
void registerParentAndChild(DatabaseMigrator& migrator, const std::string& reference) {
    migrator.registerMigration("tables", [reference](Database& db) {
        const auto script = "CREATE TABLE parent (id TEXT PRIMARY KEY);"
                            "CREATE TABLE child (parentId TEXT " +
                            reference + ");INSERT INTO parent VALUES ('p'); INSERT INTO child VALUES ('p');";
        db.executeScript(script.c_str());
    });
}

std::int64_t count(Database& db, const char* table) {
    auto statement = db.prepare(std::string("SELECT count(*) AS n FROM ") + table);
    statement.step();
    return statement.row().get<std::int64_t>("n");
}

TEST(DatabaseQueue, BindsAndDecodesEveryValueTypeByColumnName) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    queue.write([](Database& db) {
        db.executeScript("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, o TEXT)");
        const std::optional<std::string> none;
        db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", std::int64_t{1} << 40, 0.25,
                   std::string("caf\xC3\xA9 '; DROP TABLE t; --", 20), Blob{0, 1, 255}, none);
        db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", true, 1.0f, "", Blob{}, std::optional<std::string>("x"));
    });
    queue.read([](Database& db) {
        std::vector<std::tuple<std::int64_t, double, std::string, Blob, std::optional<std::string>>> rows;
        db.forEachRow("SELECT s, b, o, i, r, typeof(b) AS kind FROM t ORDER BY rowid", [&](const SqlRow& row) {
            EXPECT_EQ(row.get<std::string>("kind"), "blob") << "an empty blob must not become NULL";
            rows.emplace_back(row.get<std::int64_t>("i"), row.get<double>("r"), row.get<std::string>("s"),
                              row.get<Blob>("b"), row.get<std::optional<std::string>>("o"));
        });
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], std::make_tuple(std::int64_t{1} << 40, 0.25, std::string("caf\xC3\xA9 '; DROP TABLE t; --", 20),
                                           Blob{0, 1, 255}, std::optional<std::string>()));
        EXPECT_EQ(rows[1], std::make_tuple(std::int64_t{1}, 1.0, std::string(), Blob{}, std::optional<std::string>("x")));
        EXPECT_EQ(count(db, "t"), 2) << "the text argument was bound, not executed";
    });
}

TEST(DatabaseQueue, RefusesWrongArgumentCountsNullsAndUnknownColumns) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    queue.write([](Database& db) {
        db.executeScript("CREATE TABLE t (a TEXT, b TEXT)");
        EXPECT_THROW(db.execute("INSERT INTO t VALUES (?, ?)", "only one"), DatabaseError);
        EXPECT_THROW(db.execute("INSERT INTO t VALUES (?, ?)", "a", "b", "c"), DatabaseError);
        db.execute("INSERT INTO t VALUES (?, ?)", "a", nullptr);
        auto statement = db.prepare("SELECT a, b FROM t");
        ASSERT_TRUE(statement.step());
        EXPECT_THROW(statement.row().get<std::string>("b"), DatabaseError) << "NULL in a required field";
        EXPECT_THROW(statement.row().get<std::string>("c"), DatabaseError);
        EXPECT_EQ(statement.row().get<std::string>("a"), "a");
    });
}

TEST(DatabaseQueue, RollsBackAFailedWriteAndRefusesWritesInReads) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    queue.write([](Database& db) { db.executeScript("CREATE TABLE t (a INTEGER UNIQUE)"); });
    EXPECT_THROW(queue.write([](Database& db) {
        db.execute("INSERT INTO t VALUES (?)", 1);
        db.execute("INSERT INTO t VALUES (?)", 1);  // constraint violation
    }),
                 DatabaseError);
    EXPECT_THROW(queue.write([](Database& db) {
        db.execute("INSERT INTO t VALUES (?)", 2);
        throw std::runtime_error("caller failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(queue.read([](Database& db) { return count(db, "t"); }), 0);

    try {
        queue.read([](Database& db) { db.execute("INSERT INTO t VALUES (?)", 3); });
        FAIL() << "a read transaction wrote";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.primaryResultCode(), SQLITE_READONLY);
    }
    queue.write([](Database& db) { db.execute("INSERT INTO t VALUES (?)", 4); });
    EXPECT_EQ(queue.read([](Database& db) { return count(db, "t"); }), 1) << "the queue is usable after errors";
}

TEST(DatabaseQueue, RunsOneTransactionAtATimeAcrossThreadsAndCopies) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    queue.write([](Database& db) { db.executeScript("CREATE TABLE counter (n INTEGER); INSERT INTO counter VALUES (0)"); });
    auto increment = [](DatabaseQueue q) {
        for (int i = 0; i < 50; ++i) {
            q.write([](Database& db) {
                auto read = db.prepare("SELECT n FROM counter");
                read.step();
                const auto n = read.row().get<std::int64_t>("n");
                read.reset();
                db.execute("UPDATE counter SET n = ?", n + 1);
            });
        }
    };
    std::thread a(increment, queue), b(increment, queue);
    a.join();
    b.join();
    EXPECT_EQ(queue.read([](Database& db) {
        auto s = db.prepare("SELECT n FROM counter");
        s.step();
        return s.row().get<std::int64_t>("n");
    }),
              100);
}

TEST(DatabaseQueue, ThrowsInsteadOfDeadlockingOnReentry) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    EXPECT_THROW(queue.read([&](Database&) { return queue.read([](Database&) { return 1; }); }), DatabaseError);
    EXPECT_EQ(queue.read([](Database&) { return 2; }), 2);
}

TEST(DatabaseQueue, CreatesAPrivateFileAndRejectsAFileThatIsNotADatabase) {
    TemporaryFolder folder;
    DatabaseQueue::open(folder / "new.sqlite");
    struct stat info {};
    ASSERT_EQ(::stat((folder / "new.sqlite").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::ofstream(folder / "text.sqlite") << "this is plainly not an SQLite file, but it is long enough to look like one";
    try {
        DatabaseQueue::open(folder / "text.sqlite");
        FAIL() << "opened a text file";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.primaryResultCode(), SQLITE_NOTADB);
        EXPECT_EQ(error.what(), "SQLite error 26 in " + (folder / "text.sqlite").string() + ": file is not a database");
    }
}

// Runs damage in a child process, as another program would do it to the open file.
void inSecondProcess(const std::function<void()>& damage) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        damage();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The file damaged under an open connection: the error names the file and keeps SQLite's code.
TEST(DatabaseQueue, AFileDamagedWhileOpenIsNamedInItsError) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"cut to its first page by a second process",
         [](const std::filesystem::path& file) { inSecondProcess([&] { ::truncate(file.c_str(), 4096); }); }},
        {"cut to half on disk",
         [](const std::filesystem::path& file) {
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         }},
        {"its pages past the first overwritten by zeros by a second process",
         [](const std::filesystem::path& file) {
             inSecondProcess([&] {
                 const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
                 const std::string zeros(std::filesystem::file_size(file) - 4096, '\0');
                 if (fd < 0 || ::pwrite(fd, zeros.data(), zeros.size(), 4096) != ssize_t(zeros.size())) ::_exit(1);
                 ::close(fd);
             });
         }},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto file = folder / "Library.sqlite";
        auto queue = DatabaseQueue::open(file);
        // More than SQLite's page cache holds, so the next read goes to the file.
        queue.write([](Database& db) {
            db.executeScript("CREATE TABLE t (s TEXT)");
            for (int i = 0; i < 3000; ++i) db.execute("INSERT INTO t VALUES (?)", std::string(2000, 'a' + i % 26));
        });
        c.damage(file);
        try {
            queue.read([](Database& db) {
                auto statement = db.prepare("SELECT sum(length(s)) AS n FROM t");
                statement.step();
                return statement.row().get<std::int64_t>("n");
            });
            ADD_FAILURE() << c.name << ": read the damaged file";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.primaryResultCode() == SQLITE_CORRUPT || error.primaryResultCode() == SQLITE_IOERR)
                << c.name << ": " << error.what();
            EXPECT_TRUE(std::string(error.what()).starts_with("SQLite error " + std::to_string(error.primaryResultCode()) +
                                                              " in " + file.string() + ": "))
                << c.name << ": " << error.what();
        }
    }
}

TEST(DatabaseMigrator, AppliesPendingMigrationsInOrderAndStopsAtTheFirstFailure) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    std::vector<std::string> ran;
    DatabaseMigrator first;
    first.registerMigration("a", [&](Database& db) { ran.push_back("a"); db.executeScript("CREATE TABLE a (x)"); });
    first.migrate(queue);

    DatabaseMigrator second = first;
    second.registerMigration("b", [&](Database& db) { ran.push_back("b"); db.executeScript("CREATE TABLE b (x)"); });
    second.registerMigration("c", [&](Database& db) {
        ran.push_back("c");
        db.executeScript("CREATE TABLE c (x)");
        db.executeScript("CREATE TABLE a (x)");  // fails: already exists
    });
    second.registerMigration("d", [&](Database&) { ran.push_back("d"); });
    EXPECT_THROW(second.migrate(queue), DatabaseError);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    queue.read([](Database& db) {
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db), (std::set<std::string>{"a", "b"}));
        EXPECT_TRUE(db.tableExists("b"));
        EXPECT_FALSE(db.tableExists("c")) << "the failed migration was rolled back";
    });
}

TEST(DatabaseMigrator, TurnsForeignKeysOffDuringAMigrationAndChecksThemBeforeCommit) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    DatabaseMigrator migrator;
    registerParentAndChild(migrator, "REFERENCES parent(id) ON DELETE CASCADE");
    migrator.registerMigration("delete parents", [](Database& db) {
        // With enforcement off this does not cascade; the child is deleted by hand.
        db.executeScript("DELETE FROM parent; DELETE FROM child;");
    });
    migrator.migrate(queue);

    DatabaseMigrator broken = migrator;
    broken.registerMigration("orphan", [](Database& db) { db.executeScript("INSERT INTO child VALUES ('none')"); });
    try {
        broken.migrate(queue);
        FAIL() << "an orphan row was committed";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    queue.read([&](Database& db) {
        EXPECT_EQ(count(db, "child"), 0);
        EXPECT_EQ(broken.unknownIdentifiers(db), std::set<std::string>());
        DatabaseMigrator older;
        older.registerMigration("tables", [](Database&) {});
        EXPECT_EQ(older.unknownIdentifiers(db), std::set<std::string>{"delete parents"});
    });
    queue.write([](Database& db) {
        EXPECT_THROW(db.executeScript("INSERT INTO child VALUES ('none')"), DatabaseError)
            << "enforcement is back on after migrating";
    });
}

// A table set aside to be dropped later is not read for the check; the
// others still are, also in the migration that set it aside.
TEST(DatabaseMigrator, LeavesTheTablesAMigrationSetAsideOutOfTheForeignKeyCheck) {
    TemporaryFolder folder;
    auto queue = DatabaseQueue::open(folder / "t.sqlite");
    DatabaseMigrator migrator;
    registerParentAndChild(migrator, "REFERENCES parent(id)");
    migrator.migrate(queue);
    const auto setAside = [](bool orphanInKept) {
        return [orphanInKept](Database& db) {
            db.executeScript(
                "ALTER TABLE child RENAME TO old_child; DELETE FROM parent;"
                "CREATE TABLE child (parentId TEXT REFERENCES parent(id));");
            if (orphanInKept) db.executeScript("INSERT INTO child VALUES ('none')");
        };
    };
    DatabaseMigrator broken = migrator;
    broken.registerMigration("set aside", setAside(true), {"old_child"});
    EXPECT_THROW(broken.migrate(queue), DatabaseError);
    DatabaseMigrator sound = migrator;
    sound.registerMigration("set aside", setAside(false), {"old_child"});
    sound.migrate(queue);
    queue.read([&](Database& db) {
        EXPECT_EQ(count(db, "old_child"), 1) << "its orphan row was not looked at";
        EXPECT_EQ(count(db, "parent"), 0);
    });
}

}  // namespace
}  // namespace quorvane::library
