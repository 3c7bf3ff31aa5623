#pragma once
// The words of a text as the phrase full-text table stores them: FTS5's own
// "unicode61 remove_diacritics 2" tokenizer, taken from the connection, so a
// phrase can be checked against a query without asking the index.
//
//     const auto tokenizer = FullTextTokenizer::of(db);
//     tokenizer.tokens("Ünïcode support")  // {"unicode", "support"}
//
// Lives as long as the connection it came from; used on that connection's thread.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::library {

class Database;

class FullTextTokenizer {
public:
    // Throws DatabaseError when the connection has no FTS5.
    static FullTextTokenizer of(Database& db);
    ~FullTextTokenizer();
    FullTextTokenizer(FullTextTokenizer&& other) noexcept;
    FullTextTokenizer(const FullTextTokenizer&) = delete;
    FullTextTokenizer& operator=(const FullTextTokenizer&) = delete;
    FullTextTokenizer& operator=(FullTextTokenizer&&) = delete;

    // A stored text's tokens; with `query`, a query bareword's (the same rules,
    // as FTS5 tokenizes a MATCH operand).
    std::vector<std::string> tokens(std::string_view text, bool query = false) const;

private:
    FullTextTokenizer(const fts5_tokenizer& methods, Fts5Tokenizer* instance) : methods_(methods), instance_(instance) {}

    fts5_tokenizer methods_;
    Fts5Tokenizer* instance_;
};

}  // namespace quorvane::library
