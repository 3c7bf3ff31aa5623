#include "app/library/database_migrator.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "app/library/database_error.hpp"

namespace quorvane::library {

namespace {

bool violatesForeignKeys(Database& db, const std::set<std::string>& setAside) {
    if (setAside.empty()) return db.prepare("PRAGMA foreign_key_check").step();
    std::vector<std::string> tables;
    db.forEachRow("SELECT name FROM sqlite_master WHERE type = 'table'", [&](const SqlRow& row) {
        auto name = row.get<std::string>("name");
        if (!setAside.count(name)) tables.push_back(std::move(name));
    });
    return std::any_of(tables.begin(), tables.end(), [&](const std::string& table) {
        return db.prepare("PRAGMA foreign_key_check(\"" + table + "\")").step();
    });
}

}  // namespace

void DatabaseMigrator::registerMigration(std::string identifier, Migration migration, std::set<std::string> setAside) {
    for (const auto& entry : migrations_) {
        if (entry.identifier == identifier) {
            throw DatabaseError(SQLITE_MISUSE, "migration registered twice: " + identifier);
        }
    }
    migrations_.push_back({std::move(identifier), std::move(migration), std::move(setAside)});
}

std::vector<std::string> DatabaseMigrator::identifiers() const {
    std::vector<std::string> names;
    for (const auto& entry : migrations_) names.push_back(entry.identifier);
    return names;
}

std::set<std::string> DatabaseMigrator::appliedIdentifiers(Database& db) {
    std::set<std::string> applied;
    if (!db.tableExists(tableName)) return applied;
    db.forEachRow("SELECT identifier FROM schema_migrations",
                  [&](const SqlRow& row) { applied.insert(row.get<std::string>("identifier")); });
    return applied;
}

std::set<std::string> DatabaseMigrator::unknownIdentifiers(Database& db) const {
    std::set<std::string> unknown = appliedIdentifiers(db);
    for (const auto& entry : migrations_) unknown.erase(entry.identifier);
    return unknown;
}

void DatabaseMigrator::migrate(const DatabaseQueue& queue, const std::optional<std::string>& upTo) const {
    if (upTo && std::none_of(migrations_.begin(), migrations_.end(),
                             [&](const Entry& entry) { return entry.identifier == *upTo; })) {
        throw DatabaseError(SQLITE_MISUSE, "no migration named " + *upTo);
    }
    const auto applied = queue.read([](Database& db) { return appliedIdentifiers(db); });
    for (const auto& entry : migrations_) {
        if (applied.count(entry.identifier)) {
            if (upTo && entry.identifier == *upTo) return;
            continue;
        }
        // The pragma has no effect inside a transaction, so it brackets it.
        queue.withoutTransaction([](Database& db) { db.executeScript("PRAGMA foreign_keys = OFF"); });
        try {
            queue.write([&](Database& db) {
                db.executeScript(
                    "CREATE TABLE IF NOT EXISTS schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)");
                entry.migration(db);
                db.execute("INSERT INTO schema_migrations (identifier) VALUES (?)", entry.identifier);
                if (violatesForeignKeys(db, entry.setAside)) {
                    throw DatabaseError(db.handle(), SQLITE_CONSTRAINT_FOREIGNKEY,
                                        "FOREIGN KEY constraint failed in migration " + entry.identifier);
                }
            });
        } catch (...) {
            queue.withoutTransaction([](Database& db) { db.executeScript("PRAGMA foreign_keys = ON"); });
            throw;
        }
        queue.withoutTransaction([](Database& db) { db.executeScript("PRAGMA foreign_keys = ON"); });
        if (upTo && entry.identifier == *upTo) return;
    }
}

}  // namespace quorvane::library
