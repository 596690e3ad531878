/*
 * Keeps a bottle's further details and label pictures in two SQLite tables beside the bottles'
 * table, both keyed by the bottle's ID. Writers first create the tables when absent, then use the
 * shape check to refuse tables of those names that another program made; readers take a missing
 * table as no data. A picture's kind is stored as a lowercase keyword and shown as a caption, and
 * text is read back by either. The two catalogs describe the tables so that a repair can rescue
 * their rows.
 */
#include "data/BottleDetails.h"

#include <algorithm>
#include <array>

#include "data/TableShape.h"
#include "db/Sqlite.h"

namespace vt::data {
namespace {

using L1 = QLatin1StringView;

// One entry per kind: the keyword is what the Kind column holds, the caption what is shown;
// pictureKindFromText matches either, ignoring case.
struct KindWords {
    PictureKind kind;
    L1 keyword;
    L1 caption;
};

constexpr std::array<KindWords, 3> kKindWords = {{
    {PictureKind::Front, L1("front"), L1("Front label")},
    {PictureKind::Back, L1("back"), L1("Back label")},
    {PictureKind::Other, L1("other"), L1("Other")},
}};

// The kinds in display order; pictureKinds hands out a span over this static array, which stays
// valid for the program's life.
constexpr std::array<PictureKind, 3> kKinds = {PictureKind::Front, PictureKind::Back,
                                               PictureKind::Other};

// Dereferences the search without a check, relying on kKindWords holding a row for each of the
// three PictureKind values; a new kind needs a row there too.
const KindWords& wordsOf(PictureKind kind) {
    return *std::find_if(kKindWords.begin(), kKindWords.end(),
                         [kind](const KindWords& words) { return words.kind == kind; });
}

// Written out, as the bottles' table is: this text is what every cellar file holds. The
// details' key is the bottle's own ID, so a bottle has at most one row of them.
const char* const kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS details (
  BottleID INTEGER PRIMARY KEY,
  DrinkBy TEXT, Size TEXT COLLATE NOCASE, Country TEXT COLLATE NOCASE,
  Region TEXT COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS pictures (
  ID INTEGER PRIMARY KEY,
  BottleID INTEGER NOT NULL, Sequence INTEGER NOT NULL, Kind TEXT NOT NULL,
  Format TEXT, Width INTEGER, Height INTEGER, Image BLOB NOT NULL, Thumbnail BLOB);
CREATE INDEX IF NOT EXISTS pictures_bottle ON pictures (BottleID, Sequence);
)sql";

// The pictures table's columns, key first, in kCreateTables' order; used both for the repair
// catalog and for the shape check, so it must follow that table.
const QStringList kPictureColumns = {
    QStringLiteral("ID"),     QStringLiteral("BottleID"), QStringLiteral("Sequence"),
    QStringLiteral("Kind"),   QStringLiteral("Format"),   QStringLiteral("Width"),
    QStringLiteral("Height"), QStringLiteral("Image"),    QStringLiteral("Thumbnail")};

// Blank or whitespace-only text is stored as SQL NULL and anything else trimmed: "  750ml "
// becomes "750ml", "   " becomes NULL.
QVariant textOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Prepares, binds the values in order and runs a statement that returns no rows, stopping at the
// first step that fails.
db::Status runWith(db::Database& db, const QString& sql, const QVariantList& values) {
    db::Result<db::Statement> statement = db.prepare(sql);
    if (!statement) return statement.error();
    if (db::Status status = statement.value().bindAll(values); status.failed()) return status;
    return statement.value().run();
}

}  // namespace

// Whitespace-only fields count as empty, as textOrNull treats them, so details of only spaces
// remove the bottle's row in writeDetails.
bool BottleDetails::isEmpty() const {
    return drinkBy.trimmed().isEmpty() && size.trimmed().isEmpty() && country.trimmed().isEmpty() &&
           region.trimmed().isEmpty();
}

QStringList detailsColumnNames() {
    return {QStringLiteral("DrinkBy"), QStringLiteral("Size"), QStringLiteral("Country"),
            QStringLiteral("Region")};
}

std::span<const PictureKind> pictureKinds() {
    return kKinds;
}

QString pictureKindKeyword(PictureKind kind) {
    return wordsOf(kind).keyword;
}

QString pictureKindCaption(PictureKind kind) {
    return wordsOf(kind).caption;
}

std::optional<PictureKind> pictureKindFromText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const KindWords& words : kKindWords) {
        if (trimmed.compare(words.keyword, Qt::CaseInsensitive) == 0 ||
            trimmed.compare(words.caption, Qt::CaseInsensitive) == 0) {
            return words.kind;
        }
    }
    return std::nullopt;
}

// Nothing is run when both tables exist; when only one does, the IF NOT EXISTS statements add the
// other and its index and leave the existing one as it is.
db::Status addDetailsTables(db::Database& db) {
    if (hasDetailsTables(db)) return {};
    return db.exec(QString::fromLatin1(kCreateTables));
}

db::Status addDetailsTables(const QString& path) {
    db::Database db;
    if (db::Status status = db.open(path); status.failed()) return status;
    // A read-only file or one with both tables is success without a write; otherwise creation runs
    // in its own transaction, so the tables and index appear together or not at all.
    if (db.isReadOnly() || hasDetailsTables(db)) return {};
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    if (db::Status status = addDetailsTables(db); status.failed()) return status;
    return transaction.commit();
}

namespace {

QStringList detailsKeyAndColumns() {
    return QStringList{QStringLiteral("BottleID")} + detailsColumnNames();
}

// Splits a key-first list: BottleID, DrinkBy, Size, Country, Region gives key BottleID and the
// four others as columns.
db::Catalog catalogOf(const QString& table, const QStringList& keyAndColumns) {
    db::Catalog made;
    made.table = table;
    made.keyColumn = keyAndColumns.first();
    made.columns = keyAndColumns.mid(1);
    return made;
}

}  // namespace

const db::Catalog& detailsCatalog() {
    // Built once on first use and kept for the program's life; callers hold a reference to it.
    static const db::Catalog catalog = catalogOf(kDetailsTable, detailsKeyAndColumns());
    return catalog;
}

const db::Catalog& picturesCatalog() {
    static const db::Catalog catalog = catalogOf(kPicturesTable, kPictureColumns);
    return catalog;
}

bool hasDetailsTables(const db::Database& db) {
    // True only when both tables exist; their shape is not checked here.
    return hasTable(db, kDetailsTable) && hasTable(db, kPicturesTable);
}

// The problems of both tables joined, details first, each checked against its expected key-first
// columns and key name.
QStringList detailsTableProblems(const db::Database& db) {
    return tableShapeProblems(db, kDetailsTable, QStringLiteral("the bottles' details"),
                              detailsKeyAndColumns(), QStringLiteral("BottleID")) +
           tableShapeProblems(db, kPicturesTable, QStringLiteral("the bottles' pictures"),
                              kPictureColumns, QStringLiteral("ID"));
}

db::Status requireDetailsTables(const db::Database& db) {
    const QStringList problems = detailsTableProblems(db);
    if (problems.isEmpty()) return {};
    // Only the first problem is reported, as ErrUnknownName, with advice to deal with the table in
    // the program that made it.
    return db::Error{
        db::ErrUnknownName,
        problems.first() + QStringLiteral(" Another program made it; rename or remove that table "
                                          "with the program that made it to keep a bottle's "
                                          "details here.")};
}

db::Result<BottleDetails> readDetails(const db::Database& db, qint64 bottleId) {
    // No details table means empty details, not an error; a details table that is not the
    // program's is an error rather than an empty result.
    if (!hasTable(db, kDetailsTable)) return BottleDetails{};
    if (db::Status status = requireDetailsTables(db); status.failed()) return status.error();
    db::Result<db::Statement> select = db.prepare(
        QStringLiteral("SELECT DrinkBy, Size, Country, Region FROM details WHERE BottleID = ?"));
    if (!select) return select.error();
    // BottleID is the primary key, so at most one row can match.
    select.value().bindKey(1, bottleId);
    const db::Result<bool> row = select.value().step();
    if (!row) return row.error();
    if (!*row) return BottleDetails{};
    return BottleDetails{select->text(0), select->text(1), select->text(2), select->text(3)};
}

db::Status writeDetails(db::Database& db, qint64 bottleId, const BottleDetails& details) {
    // Order matters: the tables are created first, so the shape check after it fails only for a
    // foreign table of the same name.
    if (db::Status status = addDetailsTables(db); status.failed()) return status;
    if (db::Status status = requireDetailsTables(db); status.failed()) return status;
    // Empty details delete the row rather than storing four NULLs, so clearing every field leaves
    // no row behind.
    if (details.isEmpty()) {
        return runWith(db, QStringLiteral("DELETE FROM details WHERE BottleID = ?"), {bottleId});
    }
    return runWith(db,
                   QStringLiteral("INSERT OR REPLACE INTO details (BottleID, DrinkBy, Size, "
                                  "Country, Region) VALUES (?, ?, ?, ?, ?)"),
                   {bottleId, textOrNull(details.drinkBy), textOrNull(details.size),
                    textOrNull(details.country), textOrNull(details.region)});
}

db::Result<std::vector<PictureSummary>> listPictures(const db::Database& db, qint64 bottleId) {
    std::vector<PictureSummary> pictures;
    if (!hasTable(db, kPicturesTable)) return pictures;
    if (db::Status status = requireDetailsTables(db); status.failed()) return status.error();
    // length(Image) gives the byte count without reading the image. Kind <> 'front' is 0 for front
    // pictures and 1 for others, so front labels sort first, then by Sequence, then by ID.
    db::Result<db::Statement> select = db.prepare(QStringLiteral(
        "SELECT ID, BottleID, Sequence, Kind, Format, Width, Height, length(Image), Thumbnail "
        "FROM pictures WHERE BottleID = ? ORDER BY Kind <> 'front', Sequence, ID"));
    if (!select) return select.error();
    select.value().bindKey(1, bottleId);
    for (;;) {
        const db::Result<bool> row = select.value().step();
        if (!row) return row.error();
        if (!*row) return pictures;
        const db::Statement& s = select.value();
        PictureSummary picture;
        picture.id = s.int64(0);
        picture.bottleId = s.int64(1);
        picture.sequence = static_cast<int>(s.int64(2));
        // A Kind text that matches no keyword or caption is listed as Other rather than failing
        // the list.
        picture.kind = pictureKindFromText(s.text(3)).value_or(PictureKind::Other);
        picture.format = s.text(4);
        picture.width = static_cast<int>(s.int64(5));
        picture.height = static_cast<int>(s.int64(6));
        picture.byteCount = s.int64(7);
        picture.thumbnail = s.blob(8);
        pictures.push_back(std::move(picture));
    }
}

db::Result<std::optional<QByteArray>> pictureBytes(const db::Database& db, qint64 pictureId) {
    // No shape check is made here; a missing table and an unknown ID both give an empty optional.
    if (!hasTable(db, kPicturesTable)) return std::optional<QByteArray>{};
    db::Result<db::Statement> select =
        db.prepare(QStringLiteral("SELECT Image FROM pictures WHERE ID = ?"));
    if (!select) return select.error();
    select.value().bindKey(1, pictureId);
    const db::Result<bool> row = select.value().step();
    if (!row) return row.error();
    if (!*row) return std::optional<QByteArray>{};
    return std::optional<QByteArray>{select->blob(0)};
}

db::Result<qint64> insertPicture(db::Database& db, qint64 bottleId, const NewPicture& picture) {
    if (db::Status status = addDetailsTables(db); status.failed()) return status.error();
    if (db::Status status = requireDetailsTables(db); status.failed()) return status.error();
    // Sequence is computed inside the insert as one more than the bottle's highest, ?1 standing
    // for the bottle's ID both times: a first picture gets 1, and a bottle with sequences 1 and 3
    // gets 4.
    db::Result<db::Statement> insert = db.prepare(QStringLiteral(
        "INSERT INTO pictures (BottleID, Sequence, Kind, Format, Width, Height, Image, "
        "Thumbnail) VALUES (?1, (SELECT coalesce(max(Sequence), 0) + 1 FROM pictures WHERE "
        "BottleID = ?1), ?2, ?3, ?4, ?5, ?6, ?7)"));
    if (!insert) return insert.error();
    // The keyword, not the caption, is stored as Kind; an empty thumbnail is stored as NULL rather
    // than an empty blob.
    const QVariantList values = {bottleId,
                                 pictureKindKeyword(picture.kind),
                                 textOrNull(picture.format),
                                 picture.width,
                                 picture.height,
                                 picture.bytes,
                                 picture.thumbnail.isEmpty() ? QVariant() : picture.thumbnail};
    if (db::Status status = insert.value().bindAll(values); status.failed()) return status.error();
    if (db::Status status = insert.value().run(); status.failed()) return status.error();
    // The new row's ID, read right after the insert on the same connection.
    return db.lastInsertId();
}

db::Result<bool> removePicture(db::Database& db, qint64 pictureId) {
    // A missing table means no such picture: false, not an error.
    if (!hasTable(db, kPicturesTable)) return false;
    if (db::Status status =
            runWith(db, QStringLiteral("DELETE FROM pictures WHERE ID = ?"), {pictureId});
        status.failed()) {
        return status.error();
    }
    // changes() counts the rows of the DELETE just run; ID is the key, so it is 0 or 1.
    return db.changes() > 0;
}

db::Status removeDetailsOfBottle(db::Database& db, qint64 bottleId) {
    if (!detailsTableProblems(db).isEmpty()) return {};  // another program's tables: not ours
    // Each table that exists is cleared of the bottle's rows; the first failing delete stops the
    // loop and returns its status.
    for (const QString& table : {kDetailsTable, kPicturesTable}) {
        if (!hasTable(db, table)) continue;
        const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE BottleID = ?").arg(table);
        if (db::Status status = runWith(db, sql, {bottleId}); status.failed()) return status;
    }
    return {};
}

}  // namespace vt::data
