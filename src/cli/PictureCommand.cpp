// vintrove-cli picture FOLDER ID --list | --export DIR | --remove N: a bottle's label
// pictures. --add decodes the picture, which needs Qt's GUI libraries, so vintrove-cli hands
// it on to vintrove-cli-draw (PictureAddCommand.cpp).

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/BottleDetails.h"
#include "data/CellarFiles.h"
#include "db/Sqlite.h"
#include "history/TakeOut.h"
#include "platform/FileOps.h"

namespace vt::cli {
namespace {

// Also shows --add, which this command does not handle itself.
const char kPictureUsage[] =
    "usage: vintrove-cli picture FOLDER ID --add FILE [--kind front|back|other]\n"
    "       vintrove-cli picture FOLDER ID --list | --export DIR | --remove N\n";

enum class PictureAction { List, Export, Remove };

// exportFolder is used only by Export and sequence only by Remove; List needs neither.
struct PictureRequest {
    QString folder;
    qint64 bottleId = 0;
    PictureAction action = PictureAction::List;
    QString exportFolder;
    int sequence = 0;
};

// --list takes exactly three arguments and every other action exactly four. The count is checked
// before the action's name, so "c 5 --bogus" is refused with "give one action with its value"
// rather than "unknown option", and "c 5 --list extra" is refused as well.
std::optional<QString> readRequest(const QStringList& arguments, PictureRequest& request) {
    if (arguments.size() < 3) return QStringLiteral("picture needs a FOLDER, an ID and an action");
    request.folder = exactFolder(arguments[0]);
    bool isNumber = false;
    request.bottleId = arguments[1].toLongLong(&isNumber);
    if (!isNumber || request.bottleId <= 0) {
        return QStringLiteral("%1 is not the ID of a bottle").arg(arguments[1]);
    }
    const QString& action = arguments[2];
    const qsizetype needed = action == QLatin1String("--list") ? 3 : 4;
    if (arguments.size() != needed) return QStringLiteral("give one action with its value");
    if (action == QLatin1String("--list")) {
        request.action = PictureAction::List;
    } else if (action == QLatin1String("--export")) {
        request.action = PictureAction::Export;
        request.exportFolder = arguments[3];
    } else if (action == QLatin1String("--remove")) {
        request.action = PictureAction::Remove;
        // Picture numbers are the sequence numbers shown by --list, so zero and negatives are
        // refused.
        request.sequence = arguments[3].toInt(&isNumber);
        if (!isNumber || request.sequence <= 0) {
            return QStringLiteral("%1 is not the number of a picture").arg(arguments[3]);
        }
    } else {
        return QStringLiteral("unknown option %1").arg(action);
    }
    return std::nullopt;
}

// Some pictures were written before this one failed.
int fellShort(const QString& message) {
    (void)refuse(message);
    // A separate status from a refusal, telling the caller that some files were already written.
    return kFellShort;
}

// Only "jpeg" is shortened: "jpeg" gives "jpg", and "png" stays "png".
QString fileEnding(const QString& format) {
    return format == QLatin1String("jpeg") ? QStringLiteral("jpg") : format;
}

// The bottle's pictures, from a cellar that holds the bottle; a refusal's message otherwise.
db::Result<std::vector<data::PictureSummary>> readPictures(db::Database& db,
                                                           const PictureRequest& request) {
    const QString cellar = data::CellarFiles::resolve(request.folder).cellar;
    if (const platform::FileStatus status = platform::requireRegularFile(cellar)) {
        return db::Error{0, status->message};
    }
    // Only --remove opens the cellar for writing; --list and --export open it read-only.
    const auto mode = request.action == PictureAction::Remove
                          ? db::Database::OpenMode::ExistingReadWrite
                          : db::Database::OpenMode::ExistingReadOnly;
    if (db::Status opened = db.open(cellar, mode); opened.failed()) return opened.error();
    const db::Result<bool> exists = history::bottleExists(db, request.bottleId);
    if (exists.failed()) return exists.error();
    if (!*exists) {
        return db::Error{
            0, QStringLiteral("there is no bottle %1 in the cellar").arg(request.bottleId)};
    }
    return data::listPictures(db, request.bottleId);
}

// One CSV row per picture. The two-argument arg fills %2 and %3 at once, so a front JPEG picture
// gives a row such as "1,front,jpeg,800,600,51234".
int listPictures(const std::vector<data::PictureSummary>& pictures) {
    QString csv = QStringLiteral("Picture,Kind,Format,Width,Height,Bytes\n");
    for (const data::PictureSummary& picture : pictures) {
        csv += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                   .arg(picture.sequence)
                   .arg(data::pictureKindKeyword(picture.kind), picture.format)
                   .arg(picture.width)
                   .arg(picture.height)
                   .arg(picture.byteCount);
    }
    // The whole table is built first and then written in one call.
    writeOut(csv.toUtf8());
    return kDone;
}

// Each picture as its own bytes, named ID-N-kind.jpg; a name taken by something other than
// a regular file is left alone.
int exportPictures(const db::Database& db, const PictureRequest& request,
                   const std::vector<data::PictureSummary>& pictures) {
    // The export folder must already exist as a folder; nothing is written otherwise.
    if (const platform::FileStatus status = platform::requireFolder(request.exportFolder)) {
        return refuse(status->message);
    }
    int written = 0;
    for (const data::PictureSummary& picture : pictures) {
        // For bottle 12 and its second picture, a back PNG, the name is "12-2-back.png".
        const QString path = QDir(request.exportFolder)
                                 .filePath(QStringLiteral("%1-%2-%3.%4")
                                               .arg(request.bottleId)
                                               .arg(picture.sequence)
                                               .arg(data::pictureKindKeyword(picture.kind),
                                                    fileEnding(picture.format)));
        const platform::FileStatus there = platform::requireRegularFile(path);
        // A name that is not there yet (NotFound) is free to write. Any other problem stops the
        // whole export, not just this picture.
        if (there && there->condition != platform::DiskCondition::NotFound) {
            // written counts the files made so far: a failure on the first picture is a refusal,
            // and a failure after that is kFellShort.
            return written ? fellShort(there->message) : refuse(there->message);
        }
        const db::Result<std::optional<QByteArray>> bytes = data::pictureBytes(db, picture.id);
        // An empty result means the picture was listed but its bytes could not be found when read.
        if (bytes.failed() || !bytes->has_value()) {
            const QString message =
                bytes.failed() ? bytes.error().message : QStringLiteral("the picture is gone");
            return written ? fellShort(message) : refuse(message);
        }
        const platform::FileStatus status = platform::writeOutputFile(
            path, [&](QIODevice& out) { return out.write(**bytes) == (*bytes)->size(); });
        if (status) return written ? fellShort(status->message) : refuse(status->message);
        // Each written file's path is printed as it is made, so the output shows how far a stopped
        // export got.
        printLine(QDir::toNativeSeparators(path));
        ++written;
    }
    return kDone;
}

// Finds the picture by the sequence number --list shows, then removes it by its database ID.
int removePicture(db::Database& db, const PictureRequest& request,
                  const std::vector<data::PictureSummary>& pictures) {
    const auto picture = std::find_if(pictures.begin(), pictures.end(), [&](const auto& listed) {
        return listed.sequence == request.sequence;
    });
    if (picture == pictures.end()) {
        return refuse(QStringLiteral("bottle %1 has no picture %2")
                          .arg(request.bottleId)
                          .arg(request.sequence));
    }
    // Begin, remove and commit are folded into one status, so any of the three failing leads to
    // the same "Nothing was changed." refusal.
    db::Transaction transaction(db);
    db::Status removed = transaction.beginStatus();
    if (removed.succeeded()) {
        const db::Result<bool> gone = data::removePicture(db, picture->id);
        // A failed removal's error takes the place of the commit; otherwise the status is the
        // commit's own.
        removed = gone.failed() ? db::Status(gone.error()) : transaction.commit();
    }
    if (removed.failed())
        return refuse(removed.error().message + QStringLiteral(" Nothing was changed."));
    printLine(QStringLiteral("Removed picture %1 of bottle %2.")
                  .arg(request.sequence)
                  .arg(request.bottleId));
    return kDone;
}

}  // namespace

// readPictures opens the cellar in the mode the action needs and checks that the bottle exists,
// and the same open database is then passed to the action.
int pictureCommand(const QStringList& arguments) {
    PictureRequest request;
    if (std::optional<QString> problem = readRequest(arguments, request)) {
        return refuseWithUsage(*problem, kPictureUsage);
    }
    db::Database db;
    const db::Result<std::vector<data::PictureSummary>> pictures = readPictures(db, request);
    if (pictures.failed()) return refuse(pictures.error().message);
    switch (request.action) {
        case PictureAction::List:
            return listPictures(*pictures);
        case PictureAction::Export:
            return exportPictures(db, request, *pictures);
        case PictureAction::Remove:
            return removePicture(db, request, *pictures);
    }
    // Reached only if the action is none of the three enum values.
    return kRefused;
}

}  // namespace vt::cli
