/*
 * Converts a cellar file from the earlier program, recognised by its Jet signature, into a new
 * cellar database. writeCellarFromJet reads each row through a JetReader, converts it with
 * JetConversion and inserts it with one prepared statement inside createCellar. ConvertJetCellar
 * replaces the cellar in place through replaceSafely and keeps the untouched original under
 * keepName. jetCellarFormat offers the same detection and conversion as a ForeignCellarFormat.
 */
#include "exchange/JetCellar.h"

#include <QDir>
#include <QFileInfo>

#include "data/Cellar.h"
#include "exchange/JetFile.h"

namespace vt::exchange {
namespace {

using platform::DiskCondition;
using platform::FileError;
using platform::FileStatus;

const QString kNothingChanged = QStringLiteral(" Nothing was changed.");

// One prepared statement is reset and rebound for each row. Returning false from the callback
// tells readRows to stop at the first bind or insert failure, which is kept in failure.
db::Status insertConverted(db::Database& db, JetReader& reader, JetConversion& conversion) {
    db::Result<db::Statement> prepared = db.prepare(data::insertBottleStatement());
    if (!prepared) return prepared.error();
    db::Statement& insert = prepared.value();
    db::Status failure;
    db::Status read = reader.readRows([&](const JetRowValues& values) {
        insert.reset();
        failure = insert.bindAll(cellarValues(conversion.convert(values)));
        if (failure.succeeded()) failure = insert.run();
        return failure.succeeded();
    });
    // A bind or insert error is returned ahead of whatever readRows reports.
    return failure.failed() ? failure : read;
}

// Database errors become DiskCondition::Other file errors that carry the database message, so they
// fit the FileStatus callbacks of replaceSafely.
FileStatus asFileStatus(const db::Status& status) {
    if (status.succeeded()) return {};
    return FileError{DiskCondition::Other, status.error().message};
}

}  // namespace

db::Result<JetConversion> writeCellarFromJet(const QString& jetPath, const QString& cellarPath) {
    if (FileStatus refused = platform::requireRegularFile(jetPath))
        return db::Error{1, refused->message};
    db::Result<std::unique_ptr<JetReader>> reader = JetReader::open(jetPath);
    if (!reader) return reader.error();
    JetConversion conversion((*reader)->columns());
    const db::Status status = data::createCellar(cellarPath, [&](db::Database& db) {
        return insertConverted(db, *reader.value(), conversion);
    });
    if (status.failed()) return status.error();
    return conversion;
}

bool cellarIsJet(const data::CellarFiles& cellar) {
    return jetSignatureOf(cellar.cellar) != JetSignature::None;
}

QString jetKeepName(const data::CellarFiles& cellar, platform::FileOps& files) {
    return cellar.asideName(files, QFileInfo(cellar.cellar).fileName(), QStringLiteral("jet"));
}

JetCellarOutcome ConvertJetCellar(const data::CellarFiles& cellarFiles, const QString& keepName,
                                  platform::FileOps& files) {
    JetCellarOutcome outcome;
    const QString& cellar = cellarFiles.cellar;
    if (FileStatus refused = platform::requireRegularFile(cellar)) {
        outcome.message = refused->message + kNothingChanged;
        return outcome;
    }
    if (jetSignatureOf(cellar) == JetSignature::None) {
        outcome.message = QStringLiteral("'%1' is not a cellar of the earlier cellar program.")
                              .arg(QDir::toNativeSeparators(cellar)) +
                          kNothingChanged;
        return outcome;
    }
    // The kept copy sits beside the cellar under keepName.
    const QString kept = cellarFiles.pathOf(keepName);
    std::optional<JetConversion> conversion;
    bool keptCopyMade = false;
    // The writer builds the new cellar at temp, then copies the original to kept and syncs it. The
    // checker compares temp with the converted bottle count and reads conversion, which the writer
    // sets.
    const FileStatus status = data::replaceSafely(
        files, cellar, cellarFiles.converting,
        [&](const QString& temp) -> FileStatus {
            db::Result<JetConversion> written = writeCellarFromJet(cellar, temp);
            if (!written) return asFileStatus(written.error());
            conversion = *written;
            // An existing file at the kept name is never overwritten, so the whole conversion
            // fails instead.
            if (files.exists(kept)) {
                return FileError{DiskCondition::Other,
                                 QStringLiteral("'%1' is already there.").arg(kept)};
            }
            // This is set before the copy so that a partly written copy is also removed on
            // failure.
            keptCopyMade = true;
            if (FileStatus copied = files.copy(cellar, kept)) return copied;
            return files.syncFile(kept);
        },
        [&](const QString& temp) { return data::checkFreshCopy(temp, conversion->bottles()); });
    if (status) {
        // Only a copy that this call started is removed. A file that was already at kept stays
        // untouched, because the writer returns before setting keptCopyMade.
        if (keptCopyMade && files.exists(kept)) files.remove(kept);
        outcome.message = status->message + kNothingChanged;
        return outcome;
    }
    outcome.converted = true;
    outcome.bottles = conversion->bottles();
    outcome.leftSomethingOut = conversion->leftSomethingOut();
    outcome.message =
        conversion->summary() +
        QStringLiteral(" Your earlier cellar is kept unchanged as '%1'.").arg(keepName);
    return outcome;
}

const data::ForeignCellarFormat& jetCellarFormat() {
    // The static is built once, on the first call, and shared by every caller after that.
    static const data::ForeignCellarFormat format{
        [](const QString& path) { return jetSignatureOf(path) != JetSignature::None; },
        [](const QString& from, const QString& copy, qint64& bottles) -> FileStatus {
            db::Result<JetConversion> written = writeCellarFromJet(from, copy);
            if (!written) return asFileStatus(written.error());
            bottles = written->bottles();
            return {};
        }};
    return format;
}

}  // namespace vt::exchange
