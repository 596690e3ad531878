/*
 * Fills a cellar with invented bottles that are the same for the same seed, drawing every value
 * from one std::mt19937. BottleMaker turns the draws into one row of sixteen values, and
 * insertBottles binds each row to a single prepared insert. fillSampleCellar runs that inside one
 * transaction on an open database. createSampleCellar first refuses a folder where any cellar file
 * or copy exists, makes the folder, and hands insertBottles to createCellar with kSampleSeed.
 * Changing the order of any draw changes every bottle after it.
 */
#include "data/SampleCellar.h"

#include <QDir>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <random>

#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/CellarFiles.h"
#include "data/EntryRules.h"
#include "data/ProgramFolder.h"

namespace vt::data {

namespace {

// Winery names are a house name and a kind of estate, so that a few lists give many
// distinct wineries; a few whole names add the commas, quotes and ampersands that real
// names carry.
const QStringList& wineryHouses() {
    // The houses are combined with the kinds in makeWineries; both lists' contents and order
    // decide which winery each draw gives.
    static const QStringList houses{
        "Beaulieu",     "Beaumont",     "Chateau Montelena", "Chateau Lacombe", "Domaine Arnaud",
        "Silver Creek", "Stag Hollow",  "Oak Ridge",         "Willow Bend",     "Clos du Vallon",
        "Mount Harlan", "Vieux Moulin", "Red Fox",           "Casa Albeniz",
    };
    return houses;
}

const QStringList& wineryKinds() {
    static const QStringList kinds{
        "Vineyard", "Vineyards", "Winery",       "Cellars",  "Estate",
        "Reserve",  "Wine Co.",  "Family Wines", "Hillside", "Brothers",
    };
    return kinds;
}

const QStringList& wholeWineryNames() {
    static const QStringList names{
        "Smith, Hook & Lane", "Joe \"Big\" Wines", "Bodegas Alvarado",      "Quinta do Vale",
        "Weingut Halder",     "Tenuta San Polo",   "Hillcrest & Daughters", "Les Trois Chenes",
        "Cantina Ferro",      "Ridgeback",
    };
    return names;
}

// House by kind gives 14 × 10 = 140 names, in house-major order, and the 10 whole names follow,
// 150 in all. pickFrom indexes this order, so reordering changes the sample.
QStringList makeWineries() {
    QStringList wineries;
    for (const QString& house : wineryHouses()) {
        for (const QString& kind : wineryKinds()) wineries << house + QLatin1Char(' ') + kind;
    }
    return wineries + wholeWineryNames();
}

const QStringList& wineries() {
    // Built once, on first use, and shared by every BottleMaker.
    static const QStringList all = makeWineries();
    return all;
}

const QStringList& appellations() {
    static const QStringList names{
        "Napa Valley",
        "Sonoma Coast",
        "Russian River Valley",
        "Alexander Valley",
        "Paso Robles",
        "Santa Cruz Mountains",
        "Willamette Valley",
        "Columbia Valley",
        "Finger Lakes",
        "Bordeaux",
        "Pauillac",
        "Margaux",
        "Saint-Emilion",
        "Cote de Nuits",
        "Cote de Beaune",
        "Chablis",
        "Beaujolais",
        "Rhone Valley",
        "Loire Valley",
        "Champagne",
        "Alsace",
        "Barolo",
        "Chianti Classico",
        "Montalcino",
        "Rioja",
        "Ribera del Duero",
        "Douro",
        "Mosel",
        "Barossa Valley",
        "Marlborough",
    };
    return names;
}

const QStringList& purchasePlaces() {
    static const QStringList names{
        "Winery tasting room", "Corner Wine Shop", "Harbor Liquors",  "Auction",
        "Wine club",           "Mail order",       "Duty free",       "Gift",
        "Grocery store",       "Vintners' Market", "Estate sale",     "Cellar door",
        "The Bottle Shop",     "Restaurant list",  "Online merchant",
    };
    return names;
}

const QStringList& tastingPlaces() {
    static const QStringList names{
        "Home",          "At the winery", "Dinner with friends", "Restaurant",
        "Wine bar",      "Tasting class", "Anniversary dinner",  "Picnic",
        "Holiday party", "Trade tasting", "On the patio",        "Club tasting",
    };
    return names;
}

// One text holds quotes and one holds a line break, so the sample exercises both in stored and
// shown text.
const QStringList& comments() {
    static const QStringList texts{
        "Rich and supple",
        "Needs time",
        "Tannic, hold for a few years",
        "Bright cherry and spice",
        "Oaky, buttery finish",
        "Past its peak",
        "Drink now",
        "Great with lamb",
        "Crisp, citrus, a little flinty",
        "Lovely nose; short finish",
        "Gift from the \"wine club\"",
        "Soft tannins\nLong finish",
        "Corked once, bought again",
        "Perfect with cheese",
        "Jammy",
        "Earthy and elegant",
        "Case discount",
        "Better than the last vintage",
    };
    return texts;
}

// Draws every value of a bottle from one generator, one value per statement so that the
// order of the draws is fixed.
class BottleMaker {
public:
    explicit BottleMaker(quint32 seed) : random_(seed) {}

    // The sixteen values are bound as a whole by insertBottles, so their order is the order the
    // statement receives. Inside maybe(pickFrom(...)), the pick draws before maybe does.
    QVariantList next() {
        const QString type = pickFrom(wineTypes());
        const QString winery = pickFrom(wineries());
        const int vintage = between(1960, 2024);
        const QVariant appellation = maybe(pickFrom(appellations()));
        const QVariant place = maybe(pickFrom(purchasePlaces()));
        // Cost lies between 6.00 and 450.00, in cents.
        const int costCents = cheaperOfTwo(600, 45000);
        const int stock = cheaperOfTwo(0, 48);
        const QVariant purchased = maybe(purchaseDate(vintage));
        const int factorPercent = between(80, 300);
        // The value is cost times a factor of 80 to 300 percent, rounded half up. For example,
        // 1234 cents at 150% gives (185100 + 50) / 100 = 1851, shown as "18.51". The largest
        // product, 45000 × 300, fits easily in an int.
        const QVariant value = maybe(cents((costCents * factorPercent + 50) / 100));
        const QVariant tasted = maybe(pickFrom(tastingPlaces()));
        const QVariant comment = maybe(pickFrom(comments()));
        const QVariant rating = maybe(QString::number(between(70, 100)));
        const QVariant mature = maybe(QString::number(vintage + between(2, 25)));
        const QVariant bin = maybe(binLocation());

        const QString cost = cents(costCents);
        const QString bottles = QString::number(stock);
        // When the value is empty, empty text is passed. When bottleTotals gives nothing, a
        // default BottleTotals supplies the totals.
        const BottleTotals totals =
            bottleTotals(cost, bottles, value.toString()).value_or(BottleTotals{});
        return {type,
                winery,
                QString::number(vintage),
                appellation,
                place,
                cost,
                bottles,
                purchased,
                value,
                tasted,
                comment,
                rating,
                mature,
                bin,
                totals.cost.value_or(QString()),
                totals.value.value_or(QString())};
    }

private:
    // Both ends are included. between(1960, 2024) takes the draw modulo 65, and it needs high ≥
    // low.
    int between(int low, int high) { return low + int(random_() % quint32(high - low + 1)); }

    // Most bottles of a cellar are the cheaper ones, and few kinds are kept by the case.
    int cheaperOfTwo(int low, int high) {
        // The smaller of two even draws leans low: over 0 to 48, a result of 0 comes out about
        // twice as often as under a single draw, while 48 needs both draws to be 48.
        const int first = between(low, high);
        const int second = between(low, high);
        return std::min(first, second);
    }

    const QString& pickFrom(const QStringList& list) {
        return list[between(0, int(list.size()) - 1)];
    }

    // About one optional value in twenty stays empty; the draw is made either way.
    QVariant maybe(const QString& text) {
        // Five draws in a hundred give empty, which is one in twenty.
        const bool empty = random_() % 100 < 5;
        return empty ? QVariant() : QVariant(text);
    }

    // Built by hand rather than with QString::arg, which was a sixth of the time of a
    // million bottles.
    static QString twoDigits(int number) {
        // Pads to two digits: 7 becomes "07" and 12 stays "12".
        return number < 10 ? QLatin1Char('0') + QString::number(number) : QString::number(number);
    }

    static QString cents(int amount) {
        // 1234 becomes "12.34" and 5 becomes "0.05". Only non-negative amounts reach it here.
        return QString::number(amount / 100) + QLatin1Char('.') + twoDigits(amount % 100);
    }

    QString purchaseDate(int vintage) {
        // The year falls 1 to 12 years after the vintage and no later than 2025, so a 2024 vintage
        // always gives 2025. Days stop at 28 so that every month is valid.
        const int year = between(vintage + 1, std::min(vintage + 12, 2025));
        const int month = between(1, 12);
        const int day = between(1, 28);
        return QString::number(year) + QLatin1Char('-') + twoDigits(month) + QLatin1Char('-') +
               twoDigits(day);
    }

    QString binLocation() {
        // All three numbers are drawn whatever the form, which keeps the number of draws per
        // bottle fixed.
        const int form = between(0, 3);
        const int first = between(1, 40);
        const int second = between(1, 12);
        switch (form) {
            case 0:
                // second picks one of the twelve letters in the string, so 9 with first 17 gives
                // "J17".
                return QStringLiteral("ABCDEFGHJKLM")[second - 1] + QString::number(first);
            case 1:
                return QStringLiteral("Rack ") + QString::number(second) + QStringLiteral(" Row ") +
                       QString::number(first % 10 + 1);
            case 2:
                return QStringLiteral("Bin ") + QString::number(first);
            default:
                return QStringLiteral("Shelf ") + QString::number(second) +
                       (first % 2 ? QStringLiteral(" left") : QStringLiteral(" right"));
        }
    }

    std::mt19937 random_;
};

db::Error folderHoldsCellar(const QString& path) {
    return db::Error{db::ErrSqliteBase,
                     QStringLiteral("'%1' already holds a cellar; choose an empty folder.")
                         .arg(QDir::toNativeSeparators(path))};
}

// The statement is prepared once and reset before each row. The first failed bind or insert ends
// the loop, and a count of zero or less inserts nothing.
db::Status insertBottles(db::Database& db, int count, quint32 seed) {
    db::Result<db::Statement> prepared = db.prepare(insertBottleStatement());
    if (!prepared) return prepared.error();
    db::Statement& insert = prepared.value();
    BottleMaker maker(seed);
    for (int i = 0; i < count; ++i) {
        insert.reset();
        if (db::Status status = insert.bindAll(maker.next()); status.failed()) return status;
        if (db::Status status = insert.run(); status.failed()) return status;
    }
    return {};
}

}  // namespace

db::Status fillSampleCellar(db::Database& db, int count, quint32 seed) {
    db::Transaction transaction(db);
    // A failure returns before commit, so the bottles are committed only all together.
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    if (db::Status status = insertBottles(db, count, seed); status.failed()) return status;
    return transaction.commit();
}

db::Status createSampleCellar(const QString& folder, int count) {
    const CellarFiles files = CellarFiles::resolve(folder);
    for (const QString& path : files.cellarAndCopies()) {
        // The folder is refused if any of its cellar paths already exists in any form.
        if (existsInAnyForm(path)) return folderHoldsCellar(path);
    }
    // mkpath also succeeds for a folder that already exists.
    if (!QDir().mkpath(folder)) {
        return db::Error{
            db::ErrSqliteBase,
            QStringLiteral("Couldn't make the folder '%1'.").arg(QDir::toNativeSeparators(folder))};
    }
    return createCellar(files.namedCellar, [count](db::Database& db) {
        return insertBottles(db, count, kSampleSeed);
    });
}

}  // namespace vt::data
