// vintrove-cli picture FOLDER ID --add FILE [--kind front|back|other]: the picture is read as
// the details window reads one, by Qt's image reader within its limits, so it runs in
// vintrove-cli-draw, which loads Qt's GUI libraries.

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <optional>

#include "cli/Commands.h"
#include "cli/DrawingCommand.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/BottleDetails.h"
#include "data/CellarFiles.h"
#include "db/Sqlite.h"
#include "details/DetailsRules.h"
#include "details/PictureReader.h"
#include "history/TakeOut.h"
#include "platform/FileOps.h"

namespace vt::cli {
namespace {

// Handed to runDrawingCommand together with readArguments, which checks the arguments against this
// form.
const char kAddUsage[] =
    "usage: vintrove-cli picture FOLDER ID --add FILE [--kind front|back|other]\n";

// Filled by readArguments and used by runAdd; an empty kind means storePicture picks the kind from
// the pictures the bottle already has.
struct AddArguments {
    QString folder;
    qint64 bottleId = 0;
    QString file;
    std::optional<data::PictureKind> kind;
};

// Accepts exactly four arguments (FOLDER ID --add FILE) or six (adding --kind K); returns the
// problem as a message, or nothing when all are usable. For "c 12 --add a.jpg --kind side" it
// returns "unknown kind side: give front, back or other".
std::optional<QString> readArguments(const QStringList& arguments, AddArguments& read) {
    if (arguments.size() < 4 || arguments[2] != QLatin1String("--add")) {
        return QStringLiteral("picture --add needs a FOLDER, an ID and a FILE");
    }
    read.folder = exactFolder(arguments[0]);
    bool isNumber = false;
    read.bottleId = arguments[1].toLongLong(&isNumber);
    // A failed conversion such as "12a" and any ID of zero or below are both refused.
    if (!isNumber || read.bottleId <= 0) {
        return QStringLiteral("%1 is not the ID of a bottle").arg(arguments[1]);
    }
    read.file = arguments[3];
    if (arguments.size() == 4) return std::nullopt;
    // Five arguments, or more than six, end here; with at least five, arguments[4] exists for the
    // message.
    if (arguments.size() != 6 || arguments[4] != QLatin1String("--kind")) {
        return QStringLiteral("unknown option %1").arg(arguments[4]);
    }
    read.kind = data::pictureKindFromText(arguments[5]);
    if (!read.kind)
        return QStringLiteral("unknown kind %1: give front, back or other").arg(arguments[5]);
    return std::nullopt;
}

// Checks the bottle, chooses the kind and inserts the picture inside one transaction, then lists
// the pictures again to find the new picture's sequence number. It returns 0 when that later
// listing fails or does not hold the new ID, because the picture is already committed by then.
db::Result<int> storePicture(db::Database& db, qint64 bottleId, data::NewPicture picture,
                             std::optional<data::PictureKind> kind) {
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    const db::Result<bool> exists = history::bottleExists(db, bottleId);
    if (exists.failed()) return exists.error();
    if (!*exists)
        return db::Error{0, QStringLiteral("there is no bottle %1 in the cellar").arg(bottleId)};
    db::Result<std::vector<data::PictureSummary>> before = data::listPictures(db, bottleId);
    if (before.failed()) return before.error();
    // A --kind given on the command line wins; otherwise details::kindForNewPicture decides from
    // the pictures listed before the insert.
    picture.kind = kind.value_or(details::kindForNewPicture(*before));
    const db::Result<qint64> added = data::insertPicture(db, bottleId, picture);
    if (added.failed()) return added.error();
    if (db::Status committed = transaction.commit(); committed.failed()) return committed.error();
    const db::Result<std::vector<data::PictureSummary>> after = data::listPictures(db, bottleId);
    if (after.failed()) return 0;
    for (const data::PictureSummary& listed : *after) {
        if (listed.id == *added) return listed.sequence;
    }
    return 0;
}

// The picture file is read and decoded before the cellar is opened, so a file that cannot be read
// or decoded is refused without opening the database.
int runAdd(const AddArguments& arguments) {
    const QString cellar = data::CellarFiles::resolve(arguments.folder).cellar;
    if (const platform::FileStatus status = platform::requireRegularFile(cellar)) {
        return refuse(status->message);
    }
    const db::Result<QByteArray> bytes = details::readPictureFile(arguments.file);
    if (bytes.failed()) return refuse(bytes.error().message);
    const db::Result<data::NewPicture> picture = details::readUntrustedPicture(*bytes);
    if (picture.failed()) return refuse(picture.error().message);
    db::Database db;
    if (db::Status opened = db.open(cellar); opened.failed()) return refuse(opened.error().message);
    const db::Result<int> sequence = storePicture(db, arguments.bottleId, *picture, arguments.kind);
    if (sequence.failed()) {
        // Every failure storePicture returns happens before its commit.
        return refuse(sequence.error().message + QStringLiteral(" Nothing was changed."));
    }
    // The sequence printed can be 0 when storePicture could not find it after committing.
    printLine(QStringLiteral("Added picture %1 of bottle %2 (%3 by %4 pixels).")
                  .arg(*sequence)
                  .arg(arguments.bottleId)
                  .arg(picture->width)
                  .arg(picture->height));
    return kDone;
}

}  // namespace

// Runs under a QGuiApplication, which the picture decoding needs.
int pictureAddCommand(int argc, char* argv[]) {
    return runDrawingCommand<QGuiApplication, AddArguments>(argc, argv, kAddUsage, readArguments,
                                                            runAdd);
}

}  // namespace vt::cli
