#include "db/JetLike.h"

#include <sqlite3.h>

#include <memory>

namespace vt::db {

namespace {

struct CodePoint {
    char32_t value;
    qsizetype width;  // UTF-16 units: 2 for a surrogate pair, 1 otherwise
};

// A lone surrogate counts as one character of its own.
CodePoint codePointAt(QStringView text, qsizetype at) {
    const QChar first = text[at];
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(first, text[at + 1]), 2};
    }
    return {first.unicode(), 1};
}

qsizetype codePointCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at += codePointAt(text, at).width) ++count;
    return count;
}

// Simple case folding, but a character beyond ASCII never becomes an ASCII one, so
// that an ASCII pattern answers here as it does in SQLite's LIKE.
char32_t folded(char32_t c) {
    const char32_t fold = QChar::toCaseFolded(c);
    return c >= 0x80 && fold < 0x80 ? c : fold;
}

bool isAsciiDigit(char32_t c) {
    return c >= u'0' && c <= u'9';
}

// The text of an argument up to its first NUL, where SQLite's own LIKE stops reading.
QStringView textOf(sqlite3_value* value) {
    const auto* chars = static_cast<const char16_t*>(sqlite3_value_text16(value));
    const QStringView text(chars, sqlite3_value_bytes16(value) / 2);
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.first(nul);
}

void deletePattern(void* pattern) {
    delete static_cast<LikePattern*>(pattern);
}

// The pattern is read once per statement: SQLite keeps it beside the bound argument.
void jetLikeFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    if (const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(context, 1))) {
        sqlite3_result_int(context, kept->matches(textOf(arguments[0])) ? 1 : 0);
        return;
    }
    auto pattern = std::make_unique<LikePattern>(textOf(arguments[1]));
    sqlite3_result_int(context, pattern->matches(textOf(arguments[0])) ? 1 : 0);
    sqlite3_set_auxdata(context, 1, pattern.release(), deletePattern);
}

}  // namespace

LikePattern::LikePattern(QStringView pattern) {
    using Kind = Element::Kind;
    for (qsizetype at = 0; at < pattern.size();) {
        const QChar c = pattern[at];
        const qsizetype listEnd = c == u'[' ? pattern.indexOf(u']', at + 1) : -1;
        if (c == u'*') {
            if (elements_.empty() || elements_.back().kind != Kind::AnyRun) {
                elements_.emplace_back(Kind::AnyRun);
            }
            ++at;
        } else if (c == u'?' || c == u'#') {
            elements_.emplace_back(c == u'?' ? Kind::OneCharacter : Kind::Digit);
            ++at;
        } else if (listEnd >= 0) {
            appendList(pattern.mid(at + 1, listEnd - at - 1));
            at = listEnd + 1;
        } else {
            const CodePoint character = codePointAt(pattern, at);
            elements_.emplace_back(Kind::Character, folded(character.value));
            at += character.width;
        }
    }
    for (const Element& element : elements_) {
        if (element.kind != Kind::AnyRun) ++shortestMatch_;
    }
}

// The characters between "[" and "]"; "[]" takes no character and adds nothing.
void LikePattern::appendList(QStringView list) {
    if (list.isEmpty()) return;
    Element element(Element::Kind::List);
    element.negated = list.startsWith(u'!');
    if (element.negated) list = list.mid(1);
    for (qsizetype at = 0; at < list.size();) {
        const CodePoint low = codePointAt(list, at);
        at += low.width;
        char32_t high = low.value;
        if (at + 1 < list.size() && list[at] == u'-') {
            const CodePoint end = codePointAt(list, at + 1);
            high = end.value;
            at += 1 + end.width;
        }
        element.ranges.push_back({folded(low.value), folded(high)});
    }
    elements_.push_back(std::move(element));
}

bool LikePattern::Element::accepts(char32_t c) const {
    switch (kind) {
        case Kind::AnyRun:
        case Kind::OneCharacter:
            return true;
        case Kind::Digit:
            return isAsciiDigit(c);
        case Kind::Character:
            return folded(c) == character;
        case Kind::List:
            break;
    }
    const char32_t fold = folded(c);
    bool listed = false;
    for (const Range& range : ranges) listed = listed || (range.low <= fold && fold <= range.high);
    return listed != negated;
}

// Walks value and pattern together; on a mismatch after a "*", the "*" takes one more
// character and the walk resumes there. Every element but "*" takes exactly one character,
// so this needs no deeper backtracking. A value shorter than the pattern's fixed elements
// is refused at once, which also bounds the walk by the value's length whatever the
// pattern's.
bool LikePattern::matches(QStringView value) const {
    if (codePointCount(value) < shortestMatch_) return false;
    const auto patternEnd = std::ssize(elements_);
    qsizetype v = 0;
    qsizetype p = 0;
    qsizetype afterStar = -1;  // element index after the last "*" seen
    qsizetype starTook = 0;    // value index where that "*" stopped taking characters
    while (v < value.size()) {
        const CodePoint c = codePointAt(value, v);
        if (p < patternEnd && elements_[p].kind == Element::Kind::AnyRun) {
            afterStar = ++p;
            starTook = v;
        } else if (p < patternEnd && elements_[p].accepts(c.value)) {
            ++p;
            v += c.width;
        } else if (afterStar >= 0) {
            p = afterStar;
            starTook += codePointAt(value, starTook).width;
            v = starTook;
        } else {
            return false;
        }
    }
    if (p < patternEnd && elements_[p].kind == Element::Kind::AnyRun) ++p;
    return p == patternEnd;
}

bool jetLikeMatch(QStringView value, QStringView pattern) {
    return LikePattern(pattern).matches(value);
}

std::optional<QString> jetPatternToSqlLike(QStringView pattern) {
    QString like;
    like.reserve(pattern.size() + 4);
    bool afterStar = false;
    for (QChar c : pattern) {
        if (c.unicode() == 0 || c.unicode() > 0x7f) return std::nullopt;
        const bool star = c == u'*';
        if (star && afterStar) continue;
        afterStar = star;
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
    if (like.size() > kLongestSqlLikePattern) return std::nullopt;
    return like;
}

int registerJetLike(sqlite3* connection) {
    return sqlite3_create_function(connection, kJetLikeFunction, 2,
                                   SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   jetLikeFunction, nullptr, nullptr);
}

}  // namespace vt::db
