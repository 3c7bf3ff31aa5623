#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/library/database_queue.hpp"

namespace quorvane::library {

// Named schema migrations, applied in registration order and recorded in the
// table "schema_migrations" (identifier TEXT NOT NULL PRIMARY KEY).
// Each migration runs in its own transaction with foreign keys off; before it
// commits, its name is recorded and the whole file's foreign keys are checked (but
// for the tables it set aside).
class DatabaseMigrator {
public:
    using Migration = std::function<void(Database&)>;

    static constexpr const char* tableName = "schema_migrations";

    // A migration may set tables aside to be dropped later, outside any
    // migration: their rows are not checked (a large table would be read whole).
    void registerMigration(std::string identifier, Migration migration, std::set<std::string> setAside = {});
    std::vector<std::string> identifiers() const;

    // The recorded identifiers; empty for a file without the migrations table.
    static std::set<std::string> appliedIdentifiers(Database& db);
    // Recorded identifiers this migrator does not know (a newer program wrote them).
    std::set<std::string> unknownIdentifiers(Database& db) const;

    // Runs every pending migration (up to and including `upTo` when given); a
    // failing one is rolled back and thrown, and the later ones do not run.
    void migrate(const DatabaseQueue& queue, const std::optional<std::string>& upTo = std::nullopt) const;

private:
    struct Entry {
        std::string identifier;
        Migration migration;
        std::set<std::string> setAside;
    };
    std::vector<Entry> migrations_;
};

}  // namespace quorvane::library
