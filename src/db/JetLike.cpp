#include "db/JetLike.h"

#include <sqlite3.h>

namespace vt::db {

namespace {

bool sameLetter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// The characters between "[" and "]" (a leading "!" already removed) hold c?
bool listHolds(QStringView list, QChar c) {
    const QChar folded = c.toCaseFolded();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const bool range = i + 2 < list.size() && list[i + 1] == u'-';
        if (range) {
            const QChar low = list[i].toCaseFolded();
            const QChar high = list[i + 2].toCaseFolded();
            if (low <= folded && folded <= high) return true;
            i += 2;
        } else if (sameLetter(list[i], c)) {
            return true;
        }
    }
    return false;
}

// Where the list that opens at pattern[at] ends, or -1 when it is never closed.
qsizetype listEnd(QStringView pattern, qsizetype at) {
    return pattern.indexOf(u']', at + 1);
}

// Does the element of the pattern at `at` (anything but "*") match c? Sets `next` to
// the index after that element.
bool elementMatches(QStringView pattern, qsizetype at, QChar c, qsizetype& next) {
    const QChar element = pattern[at];
    next = at + 1;
    if (element == u'?') return true;
    if (element == u'#') return c >= u'0' && c <= u'9';
    if (element == u'[') {
        const qsizetype end = listEnd(pattern, at);
        if (end >= 0) {
            next = end + 1;
            QStringView list = pattern.mid(at + 1, end - at - 1);
            const bool negated = list.startsWith(u'!');
            if (negated) list = list.mid(1);
            return listHolds(list, c) != negated;
        }
    }
    return sameLetter(element, c);
}

bool isEmptyList(QStringView pattern, qsizetype at) {
    return at + 1 < pattern.size() && pattern[at] == u'[' && pattern[at + 1] == u']';
}

QStringView textOf(sqlite3_value* value) {
    const auto* chars = static_cast<const char16_t*>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    return {chars, bytes / 2};
}

void jetLikeFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QStringView value = textOf(arguments[0]);
    const QStringView pattern = textOf(arguments[1]);
    sqlite3_result_int(context, jetLikeMatch(value, pattern) ? 1 : 0);
}

}  // namespace

// Walks value and pattern together; on a mismatch after a "*", the "*" takes one more
// character and the walk resumes there. Every element but "*" takes exactly one character,
// so this needs no deeper backtracking.
bool jetLikeMatch(QStringView value, QStringView pattern) {
    qsizetype v = 0;
    qsizetype p = 0;
    qsizetype afterStar = -1;  // pattern index after the last "*" seen
    qsizetype starTook = 0;    // value index where that "*" stopped taking characters
    while (v < value.size()) {
        if (isEmptyList(pattern, p)) {
            p += 2;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            afterStar = ++p;
            starTook = v;
        } else if (qsizetype next = 0;
                   p < pattern.size() && elementMatches(pattern, p, value[v], next)) {
            p = next;
            ++v;
        } else if (afterStar >= 0) {
            p = afterStar;
            v = ++starTook;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == u'*' || isEmptyList(pattern, p))) {
        p += pattern[p] == u'*' ? 1 : 2;
    }
    return p == pattern.size();
}

std::optional<QString> jetPatternToSqlLike(QStringView pattern) {
    QString like;
    like.reserve(pattern.size() + 4);
    for (QChar c : pattern) {
        if (c.unicode() > 0x7f) return std::nullopt;
        switch (c.unicode()) {
            case u'#':
            case u'[':
                return std::nullopt;
            case u'*':
                like += u'%';
                break;
            case u'?':
                like += u'_';
                break;
            case u'%':
            case u'_':
            case u'\\':
                like += u'\\';
                like += c;
                break;
            default:
                like += c;
        }
    }
    return like;
}

int registerJetLike(sqlite3* connection) {
    return sqlite3_create_function(connection, kJetLikeFunction, 2,
                                   SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   jetLikeFunction, nullptr, nullptr);
}

}  // namespace vt::db
