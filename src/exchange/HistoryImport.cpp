/*
 * Reads a CSV drinking history into the cellar's history table. gatherEntries checks each record
 * with a RowReader built over a shared Columns index and collects the problems in a capped list.
 * Rows that share an import key are merged by adding up their bottles, and each merged entry is
 * then tied to a bottle through BottleLookup. deliver skips any key the history already holds and
 * passes the rest to a callback: checkHistory passes one that does nothing, while addHistory
 * passes one that inserts the entry and runs the whole job in one transaction. The two text
 * functions turn an outcome into the sentences the dialog shows.
 */
#include "exchange/HistoryImport.h"

#include <QCryptographicHash>
#include <QHash>
#include <functional>

#include "data/CountText.h"
#include "data/HistoryTable.h"
#include "data/Money.h"
#include "db/Sqlite.h"
#include "exchange/CsvImport.h"
#include "exchange/HistoryCsv.h"

namespace vt::exchange {

namespace {

using data::HistoryEntry;

// The service writes this vintage for a wine without one.
const QString kNonVintage = QStringLiteral("1001");
// Any text field longer than this many characters makes its row a problem.
constexpr int kLongestText = 255;
// The upper bound of Vintrove's Bottles column, so the sum of rows stays within range.
constexpr int kMostBottles = 99'999;

// The columns of the file by their names without regard to case or blanks.
class Columns {
public:
    // When two columns give the same normalized name, the later one replaces the earlier in
    // index_, so lookups find the last of them.
    explicit Columns(const QStringList& header) : header_(header) {
        for (int column = 0; column < header.size(); ++column) {
            index_.insert(normalizedHeaderName(header[column]), column);
        }
    }
    bool has(const char* name) const { return index_.contains(QString::fromLatin1(name)); }
    QString of(const CsvRecord& record, const char* name) const {
        const int column = index_.value(QString::fromLatin1(name), -1);
        // A column the header lacks, or a field the record lacks, reads as an empty string; values
        // are trimmed of outer blanks.
        return column < 0 ? QString() : record.fields.value(column).trimmed();
    }

    const QStringList& header() const { return header_; }
    // The column as the file names it, for a problem to point at.
    QString nameOf(const char* name) const {
        const int column = index_.value(QString::fromLatin1(name), -1);
        // Falls back to the lower-case name asked for when the file has no such column, so a
        // problem still names something.
        return column < 0 ? QString::fromLatin1(name) : header_.value(column);
    }

private:
    QStringList header_;
    QHash<QString, int> index_;
};

// Reads one row into an entry, or says what is wrong with its values.
class RowReader {
public:
    RowReader(const CsvRecord& record, const Columns& columns, std::vector<RowProblem>& found)
        : record_(record), columns_(columns), found_(found) {}

    // Checks run in order and stop at the first structural one: a wrong field count, then a fault
    // the CSV parser found. After that every value is read, so one row can report several
    // problems.
    std::optional<HistoryEntry> read(HistoryColumns set) {
        const QStringList& header = columns_.header();
        // A row with more or fewer fields than the header is refused whole, since its values
        // cannot be matched to columns.
        if (record_.fields.size() != header.size()) {
            problem({}, {},
                    QStringLiteral("has %1 fields where the header has %2")
                        .arg(record_.fields.size())
                        .arg(header.size()));
            return std::nullopt;
        }
        if (!record_.fault.isEmpty()) {
            problem(header.value(record_.faultField), record_.fields.value(record_.faultField),
                    record_.fault);
            return std::nullopt;
        }
        HistoryEntry entry = set == HistoryColumns::Service ? serviceEntry() : vintroveEntry();
        // good_ is cleared by any problem() call made while the entry was read, even though the
        // entry itself is fully built.
        return good_ ? std::optional<HistoryEntry>(std::move(entry)) : std::nullopt;
    }

private:
    void problem(const QString& column, const QString& value, const QString& what) {
        // Each problem records the file row, the column, the value and the message; it also marks
        // this row as bad.
        found_.push_back({record_.row, column, value, what});
        good_ = false;
    }

    QString text(const char* name) {
        const QString value = columns_.of(record_, name);
        // A text that is too long is still returned, but the row is marked bad and so never added.
        if (value.size() > kLongestText) {
            problem(
                columns_.nameOf(name), value,
                QStringLiteral("is longer than the box takes (%1 characters)").arg(kLongestText));
        }
        return value;
    }

    QDate date(const char* name, DateOrder order) {
        const QString value = columns_.of(record_, name);
        std::optional<QDate> date = readOrderedDate(value, order);
        // A date not in the expected order is tried again as year-month-day before the row is
        // refused.
        if (!date) date = readOrderedDate(value, DateOrder::YearMonthDay);
        if (!date) problem(columns_.nameOf(name), value, QStringLiteral("is not a valid date"));
        return date.value_or(QDate());
    }

    QString amount(const char* name) {
        const QString value = columns_.of(record_, name);
        // An empty amount is accepted and stays empty.
        if (value.isEmpty()) return value;
        const std::optional<data::Money> money = data::Money::fromStored(value);
        if (!money) {
            problem(columns_.nameOf(name), value, QStringLiteral("is not an amount"));
            return value;
        }
        // A valid amount is rewritten in the export's own form, so the import key of a file and of
        // its re-export agree.
        return data::csvAmountText(*money);
    }

    // A whole number from `lowest` to `highest`; nothing for an empty field.
    std::optional<int> whole(const char* name, int lowest, int highest, const QString& what) {
        const QString value = columns_.of(record_, name);
        if (value.isEmpty()) return std::nullopt;
        bool ok = false;
        // With value "0" or "abc" in Bottles, ok or the range check fails, the problem text passed
        // in is recorded, and nothing is returned.
        const int number = value.toInt(&ok);
        if (ok && number >= lowest && number <= highest) return number;
        problem(columns_.nameOf(name), value, what);
        return std::nullopt;
    }

    // The service's columns: one row a bottle drunk, the winery under Producer where the
    // export has that column, else its Wine; Location and Bin make the cellar location
    // together, as its list of bottles comes in.
    HistoryEntry serviceEntry() {
        HistoryEntry entry;
        entry.date = date("consumed", DateOrder::MonthDayYear);
        entry.note = columns_.of(record_, "consumptionnote");
        entry.vintage = text("vintage");
        // The service's no-vintage marker becomes an empty vintage, as the export writes it back
        // only for an empty one.
        if (entry.vintage == kNonVintage) entry.vintage.clear();
        // Only the column that is used gets its length checked.
        entry.winery = columns_.has("producer") ? text("producer") : text("wine");
        // The service's short type (Red, White) says less than its varietal, but more than
        // nothing.
        entry.type =
            columns_.of(record_, "varietal").isEmpty() ? text("shorttype") : text("varietal");
        entry.appellation = text("appellation");
        QStringList place;
        // With Location "Cellar" and Bin "A3", the bin becomes "Cellar A3"; an empty part is left
        // out, so no stray blank appears.
        for (const char* name : {"location", "bin"}) {
            if (const QString part = text(name); !part.isEmpty()) place << part;
        }
        entry.bin = place.join(u' ');
        // The service's Price is the cost, and its Value the value.
        entry.cost = amount("price");
        entry.value = amount("value");
        return entry;
    }

    // Vintrove's own columns. BottleID is a key of the cellar the file came from, which
    // names nothing here: the row is tied to a bottle by its wine, as the service's are.
    HistoryEntry vintroveEntry() {
        HistoryEntry entry;
        entry.date = date("date", DateOrder::YearMonthDay);
        entry.bottles =
            whole("bottles", 1, kMostBottles,
                  QStringLiteral("is not a number of bottles (1 to %1)").arg(kMostBottles))
                .value_or(1);
        // whole() accepts an empty field, so an empty Bottles is reported here.
        if (columns_.of(record_, "bottles").isEmpty()) {
            problem(columns_.nameOf("bottles"), {}, QStringLiteral("is empty"));
        }
        const QString reason = columns_.of(record_, "reason");
        if (!reason.isEmpty()) {
            const std::optional<data::TakeOutReason> known = data::reasonFromText(reason);
            if (!known) {
                problem(columns_.nameOf("reason"), reason,
                        QStringLiteral("is not a reason (drunk, gift, sold, broken or other)"));
            }
            // An unknown reason still sets Drunk, but the row has a problem and is not added; with
            // an empty reason, entry.reason keeps its default.
            entry.reason = known.value_or(data::TakeOutReason::Drunk);
        }
        entry.occasion = text("occasion");
        // Notes are not length-checked, since they are read without text().
        entry.note = columns_.of(record_, "note");
        entry.rating = whole("rating", 1, 100, QStringLiteral("is not a rating from 1 to 100"));
        entry.type = text("type");
        entry.winery = text("winery");
        entry.vintage = text("vintage");
        entry.appellation = text("appellation");
        entry.bin = text("bin");
        entry.cost = amount("cost");
        entry.value = amount("value");
        return entry;
    }

    const CsvRecord& record_;
    const Columns& columns_;
    std::vector<RowProblem>& found_;
    bool good_ = true;
};

// What identifies a row of a file in the history: every field but the count, so that the
// service's rows of one bottle each gather into one row.
QString importKeyOf(const HistoryEntry& entry) {
    // Leaving out the bottle count (and BottleID) lets rows that differ only in count share a key.
    // Type, winery, appellation and bin are case-folded, so "Merlot" and "merlot" match; date,
    // occasion, note, vintage and amounts must match exactly.
    const QStringList fields = {entry.date.toString(Qt::ISODate),
                                data::reasonKeyword(entry.reason),
                                entry.occasion,
                                entry.note,
                                entry.rating ? QString::number(*entry.rating) : QString(),
                                entry.type.toCaseFolded(),
                                entry.winery.toCaseFolded(),
                                entry.vintage,
                                entry.appellation.toCaseFolded(),
                                entry.bin.toCaseFolded(),
                                entry.cost,
                                entry.value};
    // Joining on a separator character keeps fields apart, so that "ab"+"c" and "a"+"bc" hash
    // differently.
    const QByteArray hash =
        QCryptographicHash::hash(fields.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256);
    // The key is "csv:" followed by the first 32 hex digits of the hash.
    return QStringLiteral("csv:") + QString::fromLatin1(hash.toHex().left(32));
}

QVariant textOrNull(const QString& text) {
    // Empty text binds as NULL, so the IS comparisons below match a NULL column, which "=" would
    // not.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The bottle of the cellar a row names, by the columns that make a wine what it is, as the
// bottle import tells a wine already there: an empty field matches an empty one, and text
// compares without regard to case by the columns' own collation.
class BottleLookup {
public:
    static db::Result<BottleLookup> prepare(const db::Database& cellar) {
        // The unary plus on Type and Year keeps SQLite from using an index for those terms, so
        // only a Winery index, where one exists, drives the search. ORDER BY ID picks the lowest
        // id when several bottles match.
        db::Result<db::Statement> lookup = cellar.prepare(QStringLiteral(
            "SELECT ID FROM cabernet WHERE Winery IS ? AND +Type IS ? AND +Year IS ? "
            "ORDER BY ID LIMIT 1"));
        if (!lookup) return lookup.error();
        BottleLookup found;
        found.lookup_ = std::move(lookup).value();
        return found;
    }
    db::Result<std::optional<qint64>> find(const HistoryEntry& entry) {
        // Resetting before binding makes the statement reusable for each entry in turn.
        lookup_.reset();
        if (db::Status status = lookup_.bindAll(
                {textOrNull(entry.winery), textOrNull(entry.type), textOrNull(entry.vintage)});
            status.failed()) {
            return status.error();
        }
        const db::Result<bool> row = lookup_.step();
        if (!row) return row.error();
        std::optional<qint64> id;
        // No row means no bottle of that wine, and the entry is kept without a bottle id.
        if (*row) id = lookup_.int64(0);
        // The second reset releases the statement's read before the next call or the later writes.
        lookup_.reset();
        return id;
    }

private:
    db::Statement lookup_;
};

struct Gathered {
    std::vector<HistoryEntry> entries;  // in the order of their first rows
    HistoryImportOutcome outcome;
};

// Error code 1 with the file's name; returned before any row is read.
db::Error noHistoryError(const CsvFile& file) {
    return db::Error{1, QStringLiteral("%1 holds no drinking history: it has neither the "
                                       "column Consumed of a cellar service's export nor the "
                                       "columns Date and Bottles of Vintrove's.")
                            .arg(file.name())};
}

void keepProblems(HistoryImportOutcome& outcome, std::vector<RowProblem>& found) {
    for (RowProblem& problem : found) {
        // Once the cap is reached, further problems are dropped, though rowsWithProblems still
        // counts every bad row.
        if (qsizetype(outcome.problems.size()) >= kMostProblemsKept) break;
        outcome.problems.push_back(std::move(problem));
    }
    // found is shared by every RowReader of the loop, so it must be emptied before the next row
    // reads.
    found.clear();
}

// Reads and checks every row, gathers the rows alike, and ties each to its bottle.
db::Result<Gathered> gatherEntries(const db::Database& cellar, const CsvFile& file) {
    const std::optional<HistoryColumns> set = historyColumnsOf(file.header());
    if (!set) return noHistoryError(file);
    Gathered gathered;
    QHash<QString, size_t> byKey;
    std::vector<RowProblem> found;
    const Columns columns(file.header());
    CsvFile::Reader rows = file.rows();
    for (;;) {
        db::Result<std::optional<CsvRecord>> record = rows.next();
        if (!record) return record.error();
        if (!record->has_value()) break;
        // A blank line is neither an entry nor a problem.
        if (record->value().fields.isEmpty()) continue;  // an empty line
        std::optional<HistoryEntry> entry = RowReader(record->value(), columns, found).read(*set);
        if (!entry) {
            ++gathered.outcome.rowsWithProblems;
            keepProblems(gathered.outcome, found);
            continue;
        }
        entry->importKey = importKeyOf(*entry);
        // A row whose key is already gathered only adds its bottles to the first such entry; the
        // service's one-bottle rows merge this way.
        if (const auto same = byKey.constFind(entry->importKey); same != byKey.cend()) {
            gathered.entries[*same].bottles += entry->bottles;
            continue;
        }
        // byKey maps the key to the entry's index in gathered.entries, which only grows, so the
        // index stays valid.
        byKey.insert(entry->importKey, gathered.entries.size());
        gathered.entries.push_back(std::move(*entry));
    }
    // Bottles are looked up only after all rows are merged, once for each distinct entry.
    db::Result<BottleLookup> lookup = BottleLookup::prepare(cellar);
    if (!lookup) return lookup.error();
    for (HistoryEntry& entry : gathered.entries) {
        db::Result<std::optional<qint64>> bottle = lookup.value().find(entry);
        if (!bottle) return bottle.error();
        entry.bottleId = *bottle;
    }
    return gathered;
}

// Hands on each entry not already in the history and counts what it hands on.
db::Result<HistoryImportOutcome> deliver(
    const db::Database& cellar, Gathered gathered,
    const std::function<db::Status(const HistoryEntry&)>& add) {
    HistoryImportOutcome& outcome = gathered.outcome;
    for (const HistoryEntry& entry : gathered.entries) {
        // Each key is checked against the history, so reading the same file a second time adds
        // nothing.
        const db::Result<bool> there = data::hasImportKey(cellar, entry.importKey);
        if (!there) return there.error();
        if (*there) {
            ++outcome.alreadyThere;
            continue;
        }
        // The first failing add ends the loop with its error; counts are never reported half-done.
        if (db::Status status = add(entry); status.failed()) return status.error();
        ++outcome.added;
        outcome.bottles += entry.bottles;
        if (entry.bottleId) ++outcome.matched;
    }
    return outcome;
}

}  // namespace

db::Result<HistoryImportOutcome> checkHistory(const db::Database& cellar, const CsvFile& file) {
    // Checks run before any reading: the cellar must be open and its history table usable.
    if (!cellar.isOpen()) return db::notOpenError();
    if (db::Status status = data::requireHistoryTable(cellar); status.failed()) {
        return status.error();
    }
    db::Result<Gathered> gathered = gatherEntries(cellar, file);
    if (!gathered) return gathered.error();
    return deliver(cellar, std::move(gathered).value(),
                   [](const HistoryEntry&) { return db::Status(); });
}

db::Result<HistoryImportOutcome> addHistory(db::Database& cellar, const CsvFile& file,
                                            BadRows badRows) {
    if (!cellar.isOpen()) return db::notOpenError();
    // A read-only cellar is refused before any transaction begins.
    if (cellar.isReadOnly()) return db::readOnlyCellarError();
    if (db::Status status = data::requireHistoryTable(cellar); status.failed()) {
        return status.error();
    }
    // Every write below happens inside this transaction; an early return ends it without a commit.
    db::Transaction transaction(cellar);
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    // The table is created inside the transaction, before the rows are gathered and checked.
    if (db::Status status = data::addHistoryTable(cellar); status.failed()) return status.error();
    db::Result<Gathered> gathered = gatherEntries(cellar, file);
    if (!gathered) return gathered.error();
    // With AddNothing, one bad row returns the outcome with nothing added; the counts still report
    // what the check found.
    if (gathered->outcome.rowsWithProblems > 0 && badRows == BadRows::AddNothing) {
        return gathered->outcome;  // the transaction rolls back as it ends
    }
    db::Result<HistoryImportOutcome> outcome =
        deliver(cellar, std::move(gathered).value(), [&](const HistoryEntry& entry) {
            const db::Result<qint64> added = data::insertHistoryEntry(cellar, entry);
            return added ? db::Status() : db::Status(added.error());
        });
    if (!outcome) return outcome.error();
    // Only a successful commit returns the outcome; a failed commit returns its error instead.
    if (db::Status status = transaction.commit(); status.failed()) return status.error();
    return outcome;
}

QString historyPreviewText(const HistoryImportOutcome& outcome) {
    // The first sentence always appears, even with 0 rows; the others appear only when their
    // counts are above zero.
    QStringList sentences{
        QStringLiteral("This file holds a drinking history: %1 will be added to the history; "
                       "bottles on hand do not change.")
            .arg(data::countOf(outcome.added, QStringLiteral("row"), QStringLiteral("rows")))};
    if (outcome.rowsWithProblems > 0) {
        sentences << rowsWithProblemsText(outcome.rowsWithProblems) + QLatin1Char('.');
    }
    if (outcome.alreadyThere > 0) {
        sentences << data::countOf(outcome.alreadyThere,
                                   QStringLiteral("row is already in the history and left out."),
                                   QStringLiteral("rows are already in the history and left "
                                                  "out."));
    }
    return sentences.join(u' ');
}

QString historyAddedText(const HistoryImportOutcome& outcome) {
    // Example: added 3 and bottles 5 give "3 rows (5 bottles) were added to the history."
    QStringList sentences{
        QStringLiteral("%1 (%2) %3 added to the history.")
            .arg(data::countOf(outcome.added, QStringLiteral("row"), QStringLiteral("rows")),
                 data::bottleCount(outcome.bottles),
                 outcome.added == 1 ? QStringLiteral("was") : QStringLiteral("were"))};
    if (outcome.rowsWithProblems > 0) {
        sentences << data::countOf(outcome.rowsWithProblems,
                                   QStringLiteral("row with problems was left out."),
                                   QStringLiteral("rows with problems were left out."));
    }
    if (outcome.alreadyThere > 0) {
        sentences << data::countOf(outcome.alreadyThere,
                                   QStringLiteral("row was already in the history."),
                                   QStringLiteral("rows were already in the history."));
    }
    return sentences.join(u' ');
}

}  // namespace vt::exchange
