#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

#include "db/Catalog.h"
#include "db/Error.h"

namespace vt::db {
class Database;
}

// What a cellar keeper records of a bottle beyond its sixteen fields: the last year to drink
// it, its size and its origin, and pictures of its labels. Each lives in a table of its own
// keyed by the bottle's ID, beside `cabernet`, which never changes; any SQLite tool reads them.
namespace vt::data {

inline const QString kDetailsTable = QStringLiteral("details");
inline const QString kPicturesTable = QStringLiteral("pictures");

// The further facts of one bottle, as typed; an empty text is a fact not known.
struct BottleDetails {
    QString drinkBy;  // a year, yyyy
    QString size;     // "750ml", "Magnum"
    QString country;
    QString region;

    bool isEmpty() const;
    bool operator==(const BottleDetails&) const = default;
};

// The details' columns, in the table's order after the bottle's ID.
QStringList detailsColumnNames();

// Which label a picture shows.
enum class PictureKind { Front, Back, Other };
std::span<const PictureKind> pictureKinds();
QString pictureKindKeyword(PictureKind kind);  // "front", "back", "other"
QString pictureKindCaption(PictureKind kind);  // "Front label", ...
std::optional<PictureKind> pictureKindFromText(QStringView text);

// A picture as it is listed: everything but the image's own bytes, which are read only for
// the one picture shown large.
struct PictureSummary {
    qint64 id = 0;
    qint64 bottleId = 0;
    int sequence = 0;
    PictureKind kind = PictureKind::Front;
    QString format;  // "jpeg", "png", "webp"
    int width = 0;
    int height = 0;
    qint64 byteCount = 0;
    QByteArray thumbnail;  // a small PNG
};

// A picture to store: the file's own bytes, never re-encoded, and what its reader found.
struct NewPicture {
    PictureKind kind = PictureKind::Front;
    QByteArray bytes;
    QString format;
    int width = 0;
    int height = 0;
    QByteArray thumbnail;
};

// Creates the two tables when the cellar lacks them, inside the caller's transaction when
// there is one; tables of those names that are not the program's are left as they are.
db::Status addDetailsTables(db::Database& db);
// The same for the cellar at `path` as it opens: a file that can only be read is left as it
// is, and a failure (the file locked by another program) leaves it without them.
db::Status addDetailsTables(const QString& path);
bool hasDetailsTables(const db::Database& db);
// Each table as the engine's care sees it (its key and the other columns), so that a repair
// rescues their rows as it rescues the bottles.
const db::Catalog& detailsCatalog();
const db::Catalog& picturesCatalog();
// What is wrong with tables of those names that another program made; empty when they are
// the program's or absent.
QStringList detailsTableProblems(const db::Database& db);
db::Status requireDetailsTables(const db::Database& db);

// The details of a bottle; all empty when none are kept or the cellar has no such table.
db::Result<BottleDetails> readDetails(const db::Database& db, qint64 bottleId);
// Keeps the details of a bottle, replacing those it had; empty details remove its row. The
// caller holds the transaction.
db::Status writeDetails(db::Database& db, qint64 bottleId, const BottleDetails& details);

// The pictures of a bottle, the front label first, then in the order they were added.
db::Result<std::vector<PictureSummary>> listPictures(const db::Database& db, qint64 bottleId);
// The image's own bytes; nothing when the picture is gone.
db::Result<std::optional<QByteArray>> pictureBytes(const db::Database& db, qint64 pictureId);
// Adds a picture after the bottle's others and gives its ID. The caller holds the transaction.
db::Result<qint64> insertPicture(db::Database& db, qint64 bottleId, const NewPicture& picture);
// False when there was no such picture.
db::Result<bool> removePicture(db::Database& db, qint64 pictureId);

// Removes the details and pictures of a bottle whose record is deleted, inside the caller's
// transaction. A cellar without the tables has nothing to remove.
db::Status removeDetailsOfBottle(db::Database& db, qint64 bottleId);

}  // namespace vt::data
