// vintrove-cli details: a bottle's last year to drink, size and origin from a script, read or
// set through the very code the details window saves with, all the options given in one
// transaction or none of them.

#include <QRegularExpression>
#include <optional>

#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/BottleDetails.h"
#include "history/TakeOut.h"

namespace vt::cli {
namespace {

const char kDetailsUsage[] =
    "usage: vintrove-cli details FOLDER ID [--drink-by YYYY] [--size TEXT] [--country TEXT]\n"
    "                    [--region TEXT]\n"
    "ID is the bottle's ID, which find and query print first with --show-key.\n"
    "Without options it prints the bottle's details; with them it sets those given, and an\n"
    "empty value (\"\") clears one.\n";

// Each option and the detail it sets.
struct DetailOption {
    const char* name;
    const char* caption;  // as the details window names it
    QString data::BottleDetails::*detail;
};

const DetailOption kDetailOptions[] = {
    {"--drink-by", "Drink By", &data::BottleDetails::drinkBy},
    {"--size", "Size", &data::BottleDetails::size},
    {"--country", "Country", &data::BottleDetails::country},
    {"--region", "Region", &data::BottleDetails::region},
};

QStringList optionNames() {
    QStringList names;
    for (const DetailOption& option : kDetailOptions) names << QLatin1String(option.name);
    return names;
}

// The value given last for the option, an empty one included; nothing when it is not given.
std::optional<QString> givenValue(const Options& options, const QString& name) {
    std::optional<QString> value;
    for (const auto& [option, text] : options.valued) {
        if (option == name) value = text;
    }
    return value;
}

// What the command line asks: the bottle, and the details to set (none to print them).
struct DetailsRequest {
    QString folder;
    qint64 bottleId = 0;
    std::vector<std::pair<const DetailOption*, QString>> changes;
};

std::optional<qint64> bottleIdOf(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    if (!digits.match(text).hasMatch() || text.toLongLong() < 1) return std::nullopt;
    return text.toLongLong();
}

bool isYearOrEmpty(const QString& text) {
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    return text.trimmed().isEmpty() || year.match(text.trimmed()).hasMatch();
}

// The request the arguments make; on a mistake, the message that says what is wrong.
db::Result<DetailsRequest> readRequest(const QStringList& arguments) {
    const Options options = readOptions(arguments, optionNames(), {});
    if (options.bad) {
        return db::Error{1, QStringLiteral("an option that details does not take, or one "
                                           "without its value")};
    }
    if (options.positional.size() != 2) {
        return db::Error{1, QStringLiteral("one FOLDER and one ID are needed")};
    }
    DetailsRequest request;
    request.folder = options.positional[0];
    const std::optional<qint64> id = bottleIdOf(options.positional[1]);
    if (!id) {
        return db::Error{1, QStringLiteral("ID is the bottle's ID, a whole number, not \"%1\"")
                                .arg(options.positional[1])};
    }
    request.bottleId = *id;
    for (const DetailOption& option : kDetailOptions) {
        const std::optional<QString> value = givenValue(options, QLatin1String(option.name));
        if (!value) continue;
        if (option.detail == &data::BottleDetails::drinkBy && !isYearOrEmpty(*value)) {
            return db::Error{1, QStringLiteral("--drink-by takes a year as YYYY, such as 2030, "
                                               "not \"%1\"")
                                    .arg(*value)};
        }
        request.changes.emplace_back(&option, *value);
    }
    return request;
}

// The bottle's details as they are stored, refused when the cellar has no such bottle.
db::Result<data::BottleDetails> detailsOfBottle(const db::Database& cellar, qint64 bottleId) {
    const db::Result<bool> exists = history::bottleExists(cellar, bottleId);
    if (!exists) return exists.error();
    if (!*exists) return db::Error{history::kRefused, history::noSuchBottleMessage(bottleId)};
    return data::readDetails(cellar, bottleId);
}

void printDetails(const data::BottleDetails& details) {
    for (const DetailOption& option : kDetailOptions) {
        printLine(QStringLiteral("%1: %2")
                      .arg(QLatin1String(option.caption), details.*option.detail)
                      .trimmed());
    }
}

int printStoredDetails(const DetailsRequest& request) {
    db::Database cellar;
    if (db::Status status =
            openCellar(request.folder, cellar, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return refuse(status.error().message);
    }
    const db::Result<data::BottleDetails> details = detailsOfBottle(cellar, request.bottleId);
    if (!details) return refuse(details.error().message);
    printDetails(*details);
    return kDone;
}

db::Result<data::BottleDetails> setDetails(db::Database& cellar, const DetailsRequest& request) {
    if (cellar.isReadOnly()) return db::readOnlyCellarError();
    db::Transaction transaction(cellar);
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    const db::Result<data::BottleDetails> stored = detailsOfBottle(cellar, request.bottleId);
    if (!stored) return stored;
    data::BottleDetails details = *stored;
    for (const auto& [option, value] : request.changes) details.*option->detail = value.trimmed();
    if (db::Status status = data::writeDetails(cellar, request.bottleId, details);
        status.failed()) {
        return status.error();
    }
    if (db::Status status = transaction.commit(); status.failed()) return status.error();
    return details;
}

int changeDetails(const DetailsRequest& request) {
    db::Database cellar;
    if (db::Status status =
            openCellar(request.folder, cellar, db::Database::OpenMode::ExistingReadWrite);
        status.failed()) {
        return refuse(status.error().message);
    }
    const db::Result<data::BottleDetails> details = setDetails(cellar, request);
    if (!details) {
        // A refusal says why in its own words; anything else failed before the commit.
        const db::Error& error = details.error();
        return refuse(error.code == history::kRefused
                          ? error.message
                          : error.message + QStringLiteral(" Nothing was changed."));
    }
    printLine(QStringLiteral("Saved the details of the bottle %1.").arg(request.bottleId));
    printDetails(*details);
    return kDone;
}

}  // namespace

int detailsCommand(const QStringList& arguments) {
    const db::Result<DetailsRequest> request = readRequest(arguments);
    if (!request) return refuseWithUsage(request.error().message, kDetailsUsage);
    return request->changes.empty() ? printStoredDetails(*request) : changeDetails(*request);
}

}  // namespace vt::cli
