/*
 * Runs one SQL statement from prepare to finalize and turns SQLite's errors into a state the
 * statement keeps. The constructor prepares a statement or takes over a kept one, Bind fills
 * parameters, Next steps, and the Get calls read the current row through a cache of resolved
 * names. The first error goes through Fail, after which binding and stepping are refused, so a
 * caller may check Failed once at the end. Statements on gDatabase come from a shared list and go
 * back to it on destruction.
 */
#include "support/sqlstatement.h"

#include "support/database.h"
#include "support/sqlconnection.h"
#include "weblib/logger.h"

namespace {

constexpr size_t kMaxResolvedNames = 64;

// A statement of gDatabase kept prepared; in use while a SqlStatement has it.
struct KeptStatement {
    std::string sql;
    sqlite3_stmt* stmt;
    // Stops a second SqlStatement of the same text, made while the first is alive, from stepping
    // the same sqlite3_stmt; it prepares its own instead.
    bool inUse;
};

// Used only by the holder of the database lock, like gDatabase.
std::vector<KeptStatement>& KeptStatements() {
    static std::vector<KeptStatement> kept;
    return kept;
}

// Whether name equals column (whose letters are lower case) without regard to the case of
// ASCII letters.
bool SameColumnName(const std::string& column, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= column.size()) return false;
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != column[i]) return false;
    }
    return i == column.size();
}

}  // namespace

SqlStatement::SqlStatement(const char* sql, const char* failurePrefix, const char* level,
                           std::source_location site)
    : db_(gDatabase),
      sql_(sql),
      failurePrefix_(failurePrefix),
      level_(level),
      site_(site),
      shared_(true) {
    for (KeptStatement& kept : KeptStatements()) {
        if (kept.inUse || kept.sql != sql) continue;
        kept.inUse = true;
        stmt_ = kept.stmt;
        return;
    }
    Prepare();
    // Nothing is evicted: once the list is full, a new statement is prepared for this object alone
    // and finalized by the destructor, which does not find it in the list.
    if (stmt_ != nullptr && KeptStatements().size() < kKeptStatements) {
        KeptStatements().push_back({sql, stmt_, true});
    }
}

SqlStatement::SqlStatement(const SqlConnection& connection, const char* sql,
                           const char* failurePrefix, const char* level, std::source_location site)
    : SqlStatement(connection.Handle(), sql, failurePrefix, level, site) {}

SqlStatement::SqlStatement(sqlite3* db, const char* sql, const char* failurePrefix,
                           const char* level, std::source_location site)
    : db_(db), sql_(sql), failurePrefix_(failurePrefix), level_(level), site_(site) {
    Prepare();
}

SqlStatement::~SqlStatement() {
    if (shared_ && stmt_ != nullptr) {
        for (KeptStatement& kept : KeptStatements()) {
            if (kept.stmt != stmt_) continue;
            // A failed step's code comes back once more here; it was reported already.
            sqlite3_reset(stmt_);
            // sqlite3_reset keeps bound values; left in place, they would show up in the next
            // user's unbound parameters.
            sqlite3_clear_bindings(stmt_);
            kept.inUse = false;
            return;
        }
    }
    sqlite3_finalize(stmt_);
}

void SqlStatement::ForgetSharedStatements() {
    // A statement still in use (a bracket closed under it) is finalized by its owner, which
    // no longer finds it here.
    for (const KeptStatement& kept : KeptStatements()) {
        if (!kept.inUse) sqlite3_finalize(kept.stmt);
    }
    KeptStatements().clear();
}

void SqlStatement::Prepare() {
    if (db_ == nullptr) {
        errorMessage_ = "database not open";
        Fail(SQLITE_MISUSE);
        return;
    }
    int rc = sqlite3_prepare_v2(db_, sql_, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc);
    } else if (stmt_ == nullptr) {
        // Only blanks or a comment: nothing to run, which counts as done.
        done_ = true;
    }
}

// Keeps the first error only. The message is copied at once because the next call on the
// connection may replace it, and a text set beforehand, as Prepare does for a missing connection,
// takes precedence.
void SqlStatement::Fail(int code) {
    if (failed_) return;
    failed_ = true;
    errorCode_ = code;
    if (errorMessage_.empty() && db_ != nullptr) {
        const char* message = sqlite3_errmsg(db_);
        if (message != nullptr) errorMessage_ = message;
    }
    if (failurePrefix_ != nullptr) LogFailure(level_, failurePrefix_, site_);
}

void SqlStatement::LogFailure(const char* level, const char* prefix,
                              std::source_location site) const {
    const char* file = site.file_name();
    int line = static_cast<int>(site.line());
    if (errorMessage_.empty()) {
        LogMessageAt(level, file, line, "%s %s", prefix, sql_);
    } else {
        LogMessageAt(level, file, line, "%s %s\n%s", prefix, sql_, errorMessage_.c_str());
    }
}

bool SqlStatement::Bind(int index, const std::string& value) {
    if (failed_ || stmt_ == nullptr) return false;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be a temporary, as in the const
    // char* overload; the explicit length keeps embedded zero bytes.
    int rc = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(rc);
    return rc == SQLITE_OK;
}

bool SqlStatement::Bind(int index, int64_t value) {
    if (failed_ || stmt_ == nullptr) return false;
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) Fail(rc);
    return rc == SQLITE_OK;
}

bool SqlStatement::BindNull(int index) {
    if (failed_ || stmt_ == nullptr) return false;
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) Fail(rc);
    return rc == SQLITE_OK;
}

bool SqlStatement::Next() {
    // Stepping a finished statement again would restart it, and an insert would run twice. The
    // test also keeps null from sqlite3_step, since each path that leaves stmt_ null sets one of
    // these flags.
    if (failed_ || done_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        done_ = true;
    } else {
        Fail(rc);
    }
    return false;
}

bool SqlStatement::Run() {
    while (Next()) UnexpectedRowCallback(nullptr, 0, nullptr, nullptr);
    return !failed_;
}

int SqlStatement::FindColumn(const char* name) const {
    // A flag rather than a test for an empty list, because a statement that returns no columns has
    // an empty list too.
    if (!columnNamesRead_) {
        columnNamesRead_ = true;
        if (stmt_ != nullptr) {
            const int count = sqlite3_column_count(stmt_);
            columnNames_.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                const char* column = sqlite3_column_name(stmt_, i);
                std::string lower = column != nullptr ? column : "";
                for (char& c : lower) {
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                }
                columnNames_.push_back(std::move(lower));
            }
        }
    }
    for (size_t i = 0; i < columnNames_.size(); ++i) {
        if (SameColumnName(columnNames_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// Looks the name up by pointer first and by text only to confirm. Say "name" resolved to column 2:
// the next call with that pointer compares one string, columnNames_[2], and returns 2. A
// remembered -1 is confirmed by a full search.
int SqlStatement::ColumnIndex(const char* name) const {
    if (stmt_ == nullptr || name == nullptr) return -1;
    for (const ResolvedName& entry : resolved_) {
        if (entry.name != name) continue;
        // The same pointer normally holds the same literal; one comparison confirms it.
        if (entry.column < 0
                ? FindColumn(name) < 0
                : SameColumnName(columnNames_[static_cast<size_t>(entry.column)], name)) {
            return entry.column;
        }
        break;
    }
    const int column = FindColumn(name);
    // If the pointer is known, its buffer now holds another name, so its entry is overwritten; a
    // second entry would sit unseen behind the first.
    for (ResolvedName& entry : resolved_) {
        if (entry.name == name) {
            entry.column = column;
            return column;
        }
    }
    // Names come from a handful of call sites; a caller that builds names in fresh buffers
    // does not grow the list without end.
    if (resolved_.size() < kMaxResolvedNames) resolved_.push_back({name, column});
    return column;
}

bool SqlStatement::HasColumn(const char* name) const { return ColumnIndex(name) >= 0; }

std::string SqlStatement::GetText(const char* name) const {
    return std::string(GetTextViewAt(ColumnIndex(name)));
}

std::string_view SqlStatement::GetTextViewAt(int column) const {
    if (column < 0 || stmt_ == nullptr) return std::string_view();
    // Fetched before the byte count, since reading as text may convert the value and change its
    // length. SQL NULL gives a null pointer and reads as empty.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) return std::string_view();
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int SqlStatement::GetInt(const char* name) const { return GetIntAt(ColumnIndex(name)); }

int SqlStatement::GetIntAt(int column) const {
    return column < 0 || stmt_ == nullptr ? 0 : sqlite3_column_int(stmt_, column);
}

int64_t SqlStatement::GetInt64(const char* name) const {
    int i = ColumnIndex(name);
    return i < 0 ? 0 : sqlite3_column_int64(stmt_, i);
}

// SQLite counts per connection, so this must be read before another statement changes rows on it.
int SqlStatement::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }
