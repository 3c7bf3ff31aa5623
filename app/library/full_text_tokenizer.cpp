#include "app/library/full_text_tokenizer.hpp"

#include <array>
#include <utility>

#include "app/library/database.hpp"
#include "app/library/database_error.hpp"

namespace quorvane::library {

namespace {

// FTS5 hands its interface out only through a pointer bound to this query.
fts5_api* fullTextInterface(sqlite3* handle) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

int collect(void* context, int, const char* token, int size, int, int) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(token, static_cast<std::size_t>(size));
    return SQLITE_OK;
}

}  // namespace

FullTextTokenizer FullTextTokenizer::of(Database& db) {
    fts5_api* api = fullTextInterface(db.handle());
    if (api == nullptr) throw DatabaseError(SQLITE_ERROR, "this SQLite has no FTS5");
    void* context = nullptr;
    fts5_tokenizer methods{};
    int code = api->xFindTokenizer(api, "unicode61", &context, &methods);
    if (code != SQLITE_OK) throw DatabaseError(code, "FTS5 has no unicode61 tokenizer");
    // The arguments of the phrase table's tokenize option.
    std::array<const char*, 2> arguments = {"remove_diacritics", "2"};
    Fts5Tokenizer* instance = nullptr;
    code = methods.xCreate(context, arguments.data(), static_cast<int>(arguments.size()), &instance);
    if (code != SQLITE_OK) throw DatabaseError(code, "couldn't make FTS5's unicode61 tokenizer");
    return FullTextTokenizer(methods, instance);
}

FullTextTokenizer::FullTextTokenizer(FullTextTokenizer&& other) noexcept
    : methods_(other.methods_), instance_(std::exchange(other.instance_, nullptr)) {}

FullTextTokenizer::~FullTextTokenizer() {
    if (instance_) methods_.xDelete(instance_);
}

std::vector<std::string> FullTextTokenizer::tokens(std::string_view text, bool query) const {
    std::vector<std::string> result;
    const int flags = query ? FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX : FTS5_TOKENIZE_DOCUMENT;
    methods_.xTokenize(instance_, &result, flags, text.data(), static_cast<int>(text.size()), &collect);
    return result;
}

}  // namespace quorvane::library
