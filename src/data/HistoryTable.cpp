/*
 * Keeps a record of bottles taken out of the cellar in the consumed table. Each row holds a date,
 * a number of bottles, a reason, an occasion, a note, a rating and a copy of the wine's own
 * fields. Rows are read by column index, so kSelectColumns and entryOfRow must list the columns in
 * one order. The catalogue and the shape checks are built from kHistoryFields. addHistoryTable
 * creates the table on demand; readers treat a missing table as an empty history, and readHistory
 * and historyYears also check its columns with requireHistoryTable before querying. Failures
 * travel back as db::Status or db::Result values.
 */
#include "data/HistoryTable.h"

#include <algorithm>

#include "data/TableShape.h"
#include "db/Sqlite.h"

namespace vt::data {
namespace {

using L1 = QLatin1StringView;

// The order in which takeOutReasons offers the reasons.
constexpr std::array<TakeOutReason, 5> kReasons = {TakeOutReason::Drunk, TakeOutReason::Gift,
                                                   TakeOutReason::Sold, TakeOutReason::Broken,
                                                   TakeOutReason::Other};

struct ReasonWords {
    TakeOutReason reason;
    L1 keyword;
    L1 caption;
};

// A keyword is what the Reason column stores and is filtered on; a caption is what is shown.
// reasonFromText accepts either, so no two reasons may share a keyword or a caption.
constexpr std::array<ReasonWords, 5> kReasonWords = {{
    {TakeOutReason::Drunk, L1("drunk"), L1("Drunk")},
    {TakeOutReason::Gift, L1("gift"), L1("Given away")},
    {TakeOutReason::Sold, L1("sold"), L1("Sold")},
    {TakeOutReason::Broken, L1("broken"), L1("Broken or spoilt")},
    {TakeOutReason::Other, L1("other"), L1("Other")},
}};

// The reason must have a row in kReasonWords, since the result of find_if is used without
// comparing it to end.
const ReasonWords& wordsOf(TakeOutReason reason) {
    return *std::find_if(kReasonWords.begin(), kReasonWords.end(),
                         [reason](const ReasonWords& words) { return words.reason == reason; });
}

// The columns that copy the wine share the names of the bottle's own columns, so that a
// query of either table reads alike.
constexpr std::array<HistoryField, 16> kHistoryFields = {{
    {L1("ID"), L1("Row"), FieldKind::Number},
    {L1("BottleID"), L1("Bottle"), FieldKind::Number},
    {L1("Date"), L1("Date"), FieldKind::Date},
    {L1("Bottles"), L1("Bottles"), FieldKind::Number},
    {L1("Reason"), L1("Reason"), FieldKind::Text},
    {L1("Occasion"), L1("Occasion"), FieldKind::Text},
    {L1("Note"), L1("Note"), FieldKind::Memo},
    {L1("Rating"), L1("Rating"), FieldKind::Number},
    {L1("Type"), L1("Type of Wine"), FieldKind::Text},
    {L1("Winery"), L1("Winery"), FieldKind::Text},
    {L1("Year"), L1("Vintage"), FieldKind::Digits},
    {L1("Appelation"), L1("Appelation"), FieldKind::Text},
    {L1("Cellar"), L1("Cellar Location"), FieldKind::Text},
    {L1("Cost"), L1("Cost Per Bottle"), FieldKind::Money},
    {L1("value"), L1("Bottle Value"), FieldKind::Money},
    {L1("ImportKey"), L1("Import Key"), FieldKind::Text},
}};

// Written out, as the bottles' table is: this text is what every cellar file holds.
const char* const kCreateHistory = R"sql(
CREATE TABLE IF NOT EXISTS consumed (
  ID INTEGER PRIMARY KEY,
  BottleID INTEGER, Date TEXT, Bottles INTEGER, Reason TEXT,
  Occasion TEXT COLLATE NOCASE, Note TEXT COLLATE NOCASE, Rating INTEGER,
  Type TEXT COLLATE NOCASE, Winery TEXT COLLATE NOCASE, Year TEXT COLLATE NOCASE,
  Appelation TEXT COLLATE NOCASE, Cellar TEXT COLLATE NOCASE,
  Cost NUMERIC, value NUMERIC, ImportKey TEXT);
CREATE INDEX IF NOT EXISTS consumed_bottle ON consumed (BottleID);
CREATE INDEX IF NOT EXISTS consumed_date ON consumed (Date, ID);
CREATE INDEX IF NOT EXISTS consumed_import ON consumed (ImportKey);
)sql";

// This column order fixes the indexes entryOfRow reads, 0 for ID through 15 for ImportKey, and
// follows kHistoryFields; a column added to one belongs at the same place in both.
const QString kSelectColumns = QStringLiteral(
    "SELECT ID, BottleID, Date, Bottles, Reason, Occasion, Note, Rating, Type, Winery, Year, "
    "Appelation, Cellar, Cost, value, ImportKey FROM consumed");

// A NULL column gives nothing rather than 0, so a row without a bottle keeps bottleId empty.
std::optional<qint64> optionalKey(const db::Statement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return row.int64(column);
}

HistoryEntry entryOfRow(const db::Statement& row) {
    HistoryEntry entry;
    entry.id = row.int64(0);
    entry.bottleId = optionalKey(row, 1);
    // Dates are stored as ISO text; text that does not parse gives an invalid QDate.
    entry.date = QDate::fromString(row.text(2), Qt::ISODate);
    entry.bottles = static_cast<int>(row.int64(3));
    // A reason that is neither a known keyword nor a known caption is read as Other.
    entry.reason = reasonFromText(row.text(4)).value_or(TakeOutReason::Other);
    entry.occasion = row.text(5);
    entry.note = row.text(6);
    // A NULL rating leaves entry.rating unset.
    if (const std::optional<qint64> rating = optionalKey(row, 7)) {
        entry.rating = static_cast<int>(*rating);
    }
    entry.type = row.text(8);
    entry.winery = row.text(9);
    entry.vintage = row.text(10);
    entry.appellation = row.text(11);
    entry.bin = row.text(12);
    entry.cost = row.text(13);
    entry.value = row.text(14);
    entry.importKey = row.text(15);
    return entry;
}

// Empty text becomes a null QVariant, so nothing is bound for it instead of an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An amount as a number where it reads as one, so that sums over the column add it.
QVariant storedAmount(const QString& text) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok) return textOrNull(text);
    return number;
}

db::Result<std::vector<HistoryEntry>> readRows(db::Statement& statement) {
    std::vector<HistoryEntry> entries;
    for (;;) {
        // step yields true while a row is ready and false at the end; an error part way through
        // drops the rows already read.
        const db::Result<bool> row = statement.step();
        if (!row) return row.error();
        if (!*row) return entries;
        entries.push_back(entryOfRow(statement));
    }
}

}  // namespace

// A view of the static array, valid for the program's life.
std::span<const TakeOutReason> takeOutReasons() {
    return kReasons;
}

QString reasonKeyword(TakeOutReason reason) {
    return wordsOf(reason).keyword;
}

QString reasonCaption(TakeOutReason reason) {
    return wordsOf(reason).caption;
}

std::optional<TakeOutReason> reasonFromText(QStringView text) {
    // Surrounding blanks are trimmed and case is ignored, so "GIFT" and " given away " both give
    // Gift; an unknown or blank text gives nothing.
    const QStringView trimmed = text.trimmed();
    for (const ReasonWords& words : kReasonWords) {
        if (trimmed.compare(words.keyword, Qt::CaseInsensitive) == 0 ||
            trimmed.compare(words.caption, Qt::CaseInsensitive) == 0) {
            return words.reason;
        }
    }
    return std::nullopt;
}

std::span<const HistoryField> historyFieldTable() {
    return kHistoryFields;
}

QStringList historyColumnNames() {
    QStringList names;
    // In kHistoryFields order, with ID first.
    for (const HistoryField& field : kHistoryFields) names << QString(field.column);
    return names;
}

QString wineDescription(const HistoryEntry& entry) {
    QStringList parts;
    // Blank parts are skipped and the rest are trimmed and joined by one space: vintage "2015", no
    // winery and type "Merlot" give "2015 Merlot".
    for (const QString& part : {entry.vintage, entry.winery, entry.type}) {
        if (!part.trimmed().isEmpty()) parts << part.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

const db::Catalog& historyCatalog() {
    // Built once, with ID as the key column and the other fifteen columns following in table
    // order.
    static const db::Catalog catalog = [] {
        db::Catalog made;
        made.table = kHistoryTable;
        made.keyColumn = QString(kHistoryFields.front().column);
        made.columns = historyColumnNames().mid(1);
        return made;
    }();
    return catalog;
}

db::Status addHistoryTable(db::Database& db) {
    // Opens no transaction of its own. A table already there is left as it is, whatever its shape.
    if (hasHistoryTable(db)) return {};
    return db.exec(QString::fromLatin1(kCreateHistory));
}

db::Status addHistoryTable(const QString& path) {
    db::Database db;
    // Opens its own connection to the file.
    if (db::Status status = db.open(path); status.failed()) return status;
    // A read-only file, or one that already has the table, counts as success with nothing changed.
    if (db.isReadOnly() || hasHistoryTable(db)) return {};
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    // A failed creation returns before commit is reached.
    if (db::Status status = addHistoryTable(db); status.failed()) return status;
    return transaction.commit();
}

bool hasHistoryTable(const db::Database& db) {
    return hasTable(db, kHistoryTable);
}

QStringList historyTableProblems(const db::Database& db) {
    return tableShapeProblems(db, kHistoryTable, QStringLiteral("the drinking history"),
                              historyColumnNames(), QStringLiteral("ID"));
}

db::Status requireHistoryTable(const db::Database& db) {
    const QStringList problems = historyTableProblems(db);
    // No problems means success. Otherwise only the first problem is reported, with advice
    // appended, as an ErrUnknownName error.
    if (problems.isEmpty()) return {};
    return db::Error{
        db::ErrUnknownName,
        problems.first() + QStringLiteral(" Another program made it; rename or remove that table "
                                          "with the program that made it to keep a drinking "
                                          "history here.")};
}

db::Result<qint64> insertHistoryEntry(db::Database& db, const HistoryEntry& entry) {
    // Prepared afresh on each call. ID is left out, so SQLite assigns it as the rowid that
    // lastInsertId returns.
    db::Result<db::Statement> insert = db.prepare(QStringLiteral(
        "INSERT INTO consumed (BottleID, Date, Bottles, Reason, Occasion, Note, Rating, Type, "
        "Winery, Year, Appelation, Cellar, Cost, value, ImportKey) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!insert) return insert.error();
    // The values follow the placeholders' column order exactly. The date goes in as ISO
    // "yyyy-MM-dd" text and the reason as its keyword; absent ids and ratings and empty texts go
    // in as null. The table is neither created nor checked here.
    const QVariantList values = {
        entry.bottleId ? QVariant(*entry.bottleId) : QVariant(),
        entry.date.toString(Qt::ISODate),
        entry.bottles,
        reasonKeyword(entry.reason),
        textOrNull(entry.occasion),
        textOrNull(entry.note),
        entry.rating ? QVariant(*entry.rating) : QVariant(),
        textOrNull(entry.type),
        textOrNull(entry.winery),
        textOrNull(entry.vintage),
        textOrNull(entry.appellation),
        textOrNull(entry.bin),
        storedAmount(entry.cost),
        storedAmount(entry.value),
        textOrNull(entry.importKey),
    };
    if (db::Status status = insert.value().bindAll(values); status.failed()) return status.error();
    if (db::Status status = insert.value().run(); status.failed()) return status.error();
    return db.lastInsertId();
}

db::Result<std::vector<HistoryEntry>> readHistory(const db::Database& db,
                                                  const HistoryFilter& filter) {
    // A file without the table has an empty history, not an error; a table of another shape fails
    // before any query.
    if (!hasHistoryTable(db)) return std::vector<HistoryEntry>{};
    if (db::Status status = requireHistoryTable(db); status.failed()) return status.error();
    QStringList conditions;
    QVariantList values;
    // Conditions and values are appended in pairs, so each ? meets its own value; all the
    // conditions are joined with AND.
    if (filter.year) {
        conditions << QStringLiteral("substr(Date, 1, 4) = ?");
        // The year is padded to four digits and matched against the first four characters of the
        // ISO date: 2024 matches "2024-03-01", and 987 is looked for as "0987".
        values << QStringLiteral("%1").arg(*filter.year, 4, 10, QLatin1Char('0'));
    }
    if (filter.reason) {
        conditions << QStringLiteral("Reason = ?");
        values << reasonKeyword(*filter.reason);
    }
    if (filter.bottleId) {
        conditions << QStringLiteral("BottleID = ?");
        values << *filter.bottleId;
    }
    // Blanks around the search are trimmed, and an all-blank search adds no condition. Each column
    // is wrapped in coalesce because a NULL joined with || makes the whole text NULL, and both
    // sides go through lower() so that case does not matter.
    const QString search = filter.search.trimmed();
    if (!search.isEmpty()) {
        // instr() takes the text literally, so a quote, % or _ typed is looked for as it is.
        conditions << QStringLiteral(
            "instr(lower(coalesce(Occasion, '') || ' ' || coalesce(Note, '') || ' ' || "
            "coalesce(Year, '') || ' ' || coalesce(Winery, '') || ' ' || coalesce(Type, '') || "
            "' ' || coalesce(Appelation, '')), lower(?)) > 0");
        values << search;
    }
    QString sql = kSelectColumns;
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(u" AND ");
    // Newest date first; rows of one date come newest ID first, in the order of the consumed_date
    // index on (Date, ID).
    sql += QStringLiteral(" ORDER BY Date DESC, ID DESC");
    db::Result<db::Statement> select = db.prepare(sql);
    if (!select) return select.error();
    if (db::Status status = select.value().bindAll(values); status.failed()) return status.error();
    return readRows(select.value());
}

db::Result<std::optional<HistoryEntry>> readHistoryEntry(const db::Database& db, qint64 id) {
    // A missing table gives no entry; unlike readHistory, this does not check the table's shape.
    if (!hasHistoryTable(db)) return std::optional<HistoryEntry>{};
    db::Result<db::Statement> select = db.prepare(kSelectColumns + QStringLiteral(" WHERE ID = ?"));
    if (!select) return select.error();
    select.value().bindKey(1, id);
    db::Result<std::vector<HistoryEntry>> rows = readRows(select.value());
    if (!rows) return rows.error();
    // An id with no row gives an empty optional, not an error.
    if (rows->empty()) return std::optional<HistoryEntry>{};
    return std::optional<HistoryEntry>{rows->front()};
}

db::Result<std::vector<int>> historyYears(const db::Database& db) {
    std::vector<int> years;
    if (!hasHistoryTable(db)) return years;
    if (db::Status status = requireHistoryTable(db); status.failed()) return status.error();
    db::Result<db::Statement> select = db.prepare(QStringLiteral(
        "SELECT DISTINCT substr(Date, 1, 4) FROM consumed WHERE Date IS NOT NULL ORDER BY 1 "
        "DESC"));
    if (!select) return select.error();
    for (;;) {
        const db::Result<bool> row = select.value().step();
        if (!row) return row.error();
        if (!*row) return years;
        bool ok = false;
        // A prefix that does not read as a number is skipped, so "2023-05-01" gives 2023 and an
        // oddly written date adds no year.
        const int year = select->text(0).toInt(&ok);
        if (ok) years.push_back(year);
    }
}

db::Result<bool> hasImportKey(const db::Database& db, const QString& key) {
    // A missing table holds no import keys, so the answer is false.
    if (!hasHistoryTable(db)) return false;
    db::Result<db::Statement> select =
        db.prepare(QStringLiteral("SELECT 1 FROM consumed WHERE ImportKey = ? LIMIT 1"));
    if (!select) return select.error();
    (void)select.value().bind(1, key);
    return select.value().step();
}

}  // namespace vt::data
