// vintrove-cli drink: bottles out of the cellar from a script, through the very take-out the
// main window's dialog runs: the bottle's stock lowered and the drinking history's row
// written in one transaction, both or neither.

#include <QDate>
#include <QRegularExpression>
#include <limits>
#include <optional>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/CellarFiles.h"
#include "data/CountText.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "history/TakeOut.h"
#include "platform/FileOps.h"

namespace vt::cli {
namespace {

// Turns the arguments after "drink" into a request, takes the bottles out through
// history::takeOut, and prints a line describing what was taken. DrinkReader walks the argument
// list once. It hands each option's value to that option's reader in kDrinkOptions and the two
// positionals to readPositional, and the first error ends reading and is refused with this usage
// text. drink checks the folder, resolves the cellar file and calls takeOut. Only once takeOut
// returns the new history entry's ID does doneText reopen the cellar read-only to describe the
// entry and the stock left. If that readback fails, a plain line is printed and the status is
// still kDone.
const char kDrinkUsage[] =
    "usage: vintrove-cli drink FOLDER ID [--count N] [--date YYYY-MM-DD]\n"
    "                    [--reason drunk|gift|sold|broken|other] [--occasion TEXT]\n"
    "                    [--note TEXT] [--rating N]\n"
    "ID is the bottle's ID, which find and query print first with --show-key.\n"
    "Unless given: 1 bottle, today, drunk. --rating is a whole number from 1 to 100.\n";

// More bottles than any cellar holds of one wine; a larger count is a slip of the keyboard.
constexpr qint64 kMostBottles = 1'000'000;

// The folder and bottle ID come from the two positionals; every option writes only into takeOut.
struct DrinkRequest {
    QString folder;
    qint64 bottleId = 0;
    history::TakeOutRequest takeOut;
};

// A whole number in digits alone, from lowest to highest.
std::optional<qint64> wholeNumber(const QString& text, qint64 lowest, qint64 highest) {
    // The size limit keeps conversion in range: 18 digits are at most 999,999,999,999,999,999,
    // below the qint64 maximum, so toLongLong cannot overflow. The digit check below refuses signs
    // and spaces, so "-1", "+5" and " 5" all fail, while "007" gives 7.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    const qint64 number = text.toLongLong();
    if (number < lowest || number > highest) return std::nullopt;
    return number;
}

// The pattern fixes the shape, four, two and two digits; fromString then refuses a day that does
// not exist, such as 2025-02-30, which has the right shape.
std::optional<QDate> dayOf(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

// The reason keywords joined with ", ", for the message that refuses an unknown --reason.
QString reasonKeywords() {
    QStringList keywords;
    for (data::TakeOutReason reason : data::takeOutReasons()) {
        keywords << data::reasonKeyword(reason);
    }
    return keywords.join(QStringLiteral(", "));
}

// Each option reads its value into the request; what is wrong with the value, if anything.
using ValueReader = std::optional<QString> (*)(const QString& value, DrinkRequest& request);

// Pairs an option's exact name with its reader; a reader returns no message when the value is
// taken.
struct DrinkOption {
    const char* name;
    ValueReader read;
};

// Searched in order by drinkOptionNamed; a reader changes the request only after its value passes
// its check.
const DrinkOption kDrinkOptions[] = {
    {"--count",
     [](const QString& value, DrinkRequest& request) -> std::optional<QString> {
         // The upper bound of 1,000,000 fits in an int, so the cast below cannot truncate.
         const std::optional<qint64> count = wholeNumber(value, 1, kMostBottles);
         if (!count) {
             return QStringLiteral("--count takes a number of bottles, 1 or more, not \"%1\"")
                 .arg(value);
         }
         request.takeOut.bottles = int(*count);
         return std::nullopt;
     }},
    {"--date",
     [](const QString& value, DrinkRequest& request) -> std::optional<QString> {
         const std::optional<QDate> date = dayOf(value);
         if (!date) {
             return QStringLiteral(
                        "--date takes a day as YYYY-MM-DD, such as 2025-12-24, "
                        "not \"%1\"")
                 .arg(value);
         }
         request.takeOut.date = *date;
         return std::nullopt;
     }},
    {"--reason",
     [](const QString& value, DrinkRequest& request) -> std::optional<QString> {
         const std::optional<data::TakeOutReason> reason = data::reasonFromText(value);
         if (!reason) {
             return QStringLiteral("--reason takes one of %1, not \"%2\"")
                 .arg(reasonKeywords(), value);
         }
         request.takeOut.reason = *reason;
         return std::nullopt;
     }},
    {"--occasion",
     [](const QString& value, DrinkRequest& request) -> std::optional<QString> {
         // Occasion and note are stored as given, even empty. readOption hands over the next
         // argument whatever it is, so "--note --rating" stores "--rating" as the note.
         request.takeOut.occasion = value;
         return std::nullopt;
     }},
    {"--note",
     [](const QString& value, DrinkRequest& request) -> std::optional<QString> {
         request.takeOut.note = value;
         return std::nullopt;
     }},
    {"--rating",
     [](const QString& value, DrinkRequest& request) -> std::optional<QString> {
         const std::optional<qint64> rating =
             wholeNumber(value, history::kLowestRating, history::kHighestRating);
         if (!rating) {
             return QStringLiteral("--rating takes a whole number from %1 to %2, not \"%3\"")
                 .arg(history::kLowestRating)
                 .arg(history::kHighestRating)
                 .arg(value);
         }
         request.takeOut.rating = int(*rating);
         return std::nullopt;
     }},
};

// An exact, case-sensitive match, so "--Count" is not found and read() refuses it as an unknown
// option.
const DrinkOption* drinkOptionNamed(const QString& name) {
    for (const DrinkOption& option : kDrinkOptions) {
        if (name == QLatin1String(option.name)) return &option;
    }
    return nullptr;
}

// Reads the arguments after "drink"; on a mistake, the message that says what is wrong.
class DrinkReader {
public:
    explicit DrinkReader(const QStringList& arguments) : arguments_(arguments) {}

    // Known options are tried before the "--" test, so only unknown double-dash words are refused
    // as options. Any other word, even "-5", is a positional.
    std::optional<DrinkRequest> read() {
        while (at_ < arguments_.size() && !error_) {
            const QString& argument = arguments_[at_++];
            if (const DrinkOption* option = drinkOptionNamed(argument)) {
                readOption(*option);
            } else if (argument.startsWith(QLatin1String("--"))) {
                error_ = QStringLiteral("unknown option %1").arg(argument);
            } else {
                readPositional(argument);
            }
        }
        // Tested only when nothing else went wrong, so the first error found is the one reported.
        if (!error_ && positionals_ < 2) error_ = QStringLiteral("FOLDER and ID are needed");
        if (error_) return std::nullopt;
        return request_;
    }

    // Only meaningful after read() returned nothing, since it dereferences error_.
    const QString& error() const { return *error_; }

private:
    // A repeat is refused before its value is looked at. The value is consumed even when its
    // reader rejects it, and the loop in read() then stops.
    void readOption(const DrinkOption& option) {
        const QString name = QLatin1String(option.name);
        if (seen_.contains(name)) {
            error_ = QStringLiteral("%1 is given twice").arg(name);
        } else if (at_ >= arguments_.size()) {
            error_ = QStringLiteral("%1 needs a value").arg(name);
        } else {
            seen_ << name;
            error_ = option.read(arguments_[at_++], request_);
        }
    }

    // The count goes up even on an error, so a third positional is reported only if the first two
    // were accepted.
    void readPositional(const QString& argument) {
        if (positionals_ == 0) {
            request_.folder = exactFolder(argument);
        } else if (positionals_ == 1) {
            const std::optional<qint64> id =
                wholeNumber(argument, 1, std::numeric_limits<qint64>::max());
            if (!id) {
                error_ = QStringLiteral("ID is the bottle's ID, a whole number, not \"%1\"")
                             .arg(argument);
            }
            // Zero is never used: a failed ID sets error_, and read() then returns no request.
            request_.bottleId = id.value_or(0);
        } else {
            error_ = QStringLiteral("one FOLDER and one ID only, not also \"%1\"").arg(argument);
        }
        ++positionals_;
    }

    // Held by reference, so the reader must not outlive the list it was given; drinkCommand keeps
    // both in one scope.
    const QStringList& arguments_;
    qsizetype at_ = 0;
    int positionals_ = 0;
    DrinkRequest request_;
    QStringList seen_;
    std::optional<QString> error_;
};

// What a script reads once the bottles are out: the wine, why and when, and what is left.
QString doneText(const QString& cellar, qint64 bottleId, qint64 entryId) {
    // A separate read-only connection, opened after takeOut committed. Any failure here returns an
    // empty text, and drink then prints its plain line instead.
    db::Database db;
    if (db.open(cellar, db::Database::OpenMode::ExistingReadOnly).failed()) return {};
    const db::Result<std::optional<data::HistoryEntry>> entry = data::readHistoryEntry(db, entryId);
    if (!entry || !entry.value()) return {};
    // When the entry gives no wine description, the text falls back to the bottle's ID, e.g. "the
    // bottle 42".
    const QString wine = data::wineDescription(**entry);
    QString text =
        QStringLiteral("Took %1 of %2 out of the cellar (%3, %4).")
            .arg(data::bottleCount((*entry)->bottles),
                 wine.isEmpty() ? QStringLiteral("the bottle %1").arg(bottleId) : wine,
                 data::reasonCaption((*entry)->reason), (*entry)->date.toString(Qt::ISODate));
    // The stock is read again after the commit, so the line shows what is now on hand.
    db::Result<db::Statement> stock =
        db.prepare(QStringLiteral("SELECT Stock FROM cabernet WHERE ID = ?"));
    // Each failure from here on keeps the sentence already built and only drops the stock clause.
    if (!stock) return text;
    stock.value().bindKey(1, bottleId);
    if (!stock.value().step().value_or(false)) return text;
    // Stock is read as text; a value wholeBottles cannot turn into a whole count leaves the clause
    // out.
    const std::optional<qint64> left = history::wholeBottles(stock->text(0));
    if (!left) return text;
    return text + QStringLiteral(" %1 left on hand.").arg(data::bottleCount(*left));
}

int drink(const DrinkRequest& request) {
    // requireFolder gives a status that tests true when the folder is unfit, and its message is
    // what is refused.
    if (const platform::FileStatus status = platform::requireFolder(request.folder)) {
        return refuse(status->message);
    }
    const QString cellar = data::CellarFiles::resolve(request.folder).cellar;
    const db::Result<qint64> entryId = history::takeOut(cellar, request.bottleId, request.takeOut);
    if (!entryId) {
        // A refusal says why in its own words; anything else failed before the commit.
        const db::Error& error = entryId.error();
        // A takeOut error coded history::kRefused carries its own explanation; any other error
        // gets "Nothing was changed." appended.
        return refuse(error.code == history::kRefused
                          ? error.message
                          : error.message + QStringLiteral(" Nothing was changed."));
    }
    const QString done = doneText(cellar, request.bottleId, *entryId);
    printLine(done.isEmpty() ? QStringLiteral("Took the bottles out of the cellar.") : done);
    return kDone;
}

}  // namespace

int drinkCommand(const QStringList& arguments) {
    DrinkReader reader(arguments);
    const std::optional<DrinkRequest> request = reader.read();
    if (!request) return refuseWithUsage(reader.error(), kDrinkUsage);
    return drink(*request);
}

}  // namespace vt::cli
