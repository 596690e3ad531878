// A like pattern and a value: SQLite's LIKE (where the pattern translates), vt_like and
// the matcher itself give one answer, and the answers keep the rules every pattern obeys.
// The input is the pattern, a 0xFF byte, then the value.

#include <sqlite3.h>

#include "FuzzSupport.h"
#include "db/JetLike.h"

namespace {

using namespace vt;

// Made once, by the static at 728, and kept for every input: one in-memory SQLite connection
// holding two prepared statements that each input reuses.
class Connection {
public:
    Connection() {
        // vt_like is registered before the second statement is prepared, because that statement
        // calls it. A nonzero return from either prepare also counts as a failure.
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK || db::registerJetLike(db_) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "SELECT ?1 LIKE ?2 ESCAPE '\\'", -1, &sqlLike_, nullptr) ||
            sqlite3_prepare_v2(db_, "SELECT vt_like(?1, ?2)", -1, &vtLike_, nullptr)) {
            fuzz::finding("no SQLite connection", QString::fromUtf8(sqlite3_errmsg(db_)));
        }
    }

    bool sqliteLike(const QString& value, const QString& pattern) {
        return ask(sqlLike_, value, pattern);
    }
    bool vtLike(const QString& value, const QString& pattern) {
        return ask(vtLike_, value, pattern);
    }

private:
    // Reset lets the statement run again. Each text is bound as UTF-16 with its length in bytes,
    // two per code unit. SQLITE_TRANSIENT has SQLite copy the text for itself. ?1 is the value and
    // ?2 the pattern.
    bool ask(sqlite3_stmt* statement, const QString& value, const QString& pattern) {
        sqlite3_reset(statement);
        sqlite3_bind_text16(statement, 1, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(statement, 2, pattern.utf16(), int(pattern.size() * 2),
                            SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_ROW) {
            fuzz::finding("SQLite refused a like", pattern + u'\n' + sqlite3_errmsg(db_));
        }
        return sqlite3_column_int(statement, 0) == 1;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* sqlLike_ = nullptr;
    sqlite3_stmt* vtLike_ = nullptr;
};

// Example: "ab\0c" becomes "ab". A text with no NUL is returned whole.
QString cutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// A pattern that matches the value alone: its special characters in lists of one.
QString literalPattern(const QString& value) {
    QString pattern;
    for (QChar c : value) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
            pattern += u'[' + QString(c) + u']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Connection connection;
    const auto [pattern, value] = fuzz::twoTexts(fuzz::bytesOf(data, size));
    const QString shown =
        QStringLiteral("pattern: ") + pattern + QStringLiteral("\nvalue: ") + value;

    const QString cutValue = cutAtNul(value);
    const QString cutPattern = cutAtNul(pattern);
    const bool direct = db::jetLikeMatch(cutValue, cutPattern);
    // vt_like gets the whole texts, while the matcher gets them cut at their first NUL, so the two
    // must agree on the text up to the NUL.
    if (connection.vtLike(value, pattern) != direct)
        fuzz::finding("vt_like and the matcher differ", shown);
    // SQLite's LIKE is compared only when the pattern has a translation.
    if (auto sqlPattern = db::jetPatternToSqlLike(pattern)) {
        if (connection.sqliteLike(value, *sqlPattern) != direct) {
            fuzz::finding("SQLite's LIKE and vt_like differ", shown + u'\n' + *sqlPattern);
        }
    }
    // A "*" added at either end of a matching pattern must still match.
    if (direct && !(db::jetLikeMatch(cutValue, u'*' + cutPattern) &&
                    db::jetLikeMatch(cutValue, cutPattern + u'*'))) {
        fuzz::finding("a match lost by a \"*\" more", shown);
    }
    // Every value, NUL cut off, must match its own literal pattern.
    if (!db::jetLikeMatch(cutValue, literalPattern(cutValue))) {
        fuzz::finding("a value that does not match itself", shown);
    }
    return 0;
}
