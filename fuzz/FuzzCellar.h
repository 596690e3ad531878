#pragma once

// What the fuzz targets of texts that become SQL share: a small cellar to run them on, and
// the rule for the messages that refuse them.

#include <QTemporaryDir>
#include <QVariantList>

#include "FuzzSupport.h"
#include "data/Cellar.h"
#include "db/Error.h"
#include "db/Sqlite.h"

namespace vt::fuzz {

// Bottles with NULLs, numbers, letters beyond ASCII, an emoji and SQL's wildcards.
inline constexpr const char* kBottles = R"sql(
INSERT INTO cabernet (Type, Winery, Year, Cellar, Rating, Mature, Cost, Comments) VALUES
  ('Pinot Noir', 'Beaulieu Vineyard', '1992', 'A1', 90, '2000', 20, 'first'),
  ('Merlot', 'CHÂTEAU LATOUR', '1986', 'B_1', 99, '2015', 500.5, 'wine 🍷 glass'),
  ('Zinfandel', NULL, '1994', NULL, NULL, NULL, NULL, NULL),
  ('Chardonnay', '100% Pure', '98', 'A[1]', 70, '2000', -9, 'straße ſ K');
)sql";

class Cellar {
public:
    Cellar() {
        const QString path = folder_.filePath(data::kDatabaseFile);
        if (data::createCellar(path).failed() || db_.open(path).failed() ||
            db_.exec(QString::fromUtf8(kBottles)).failed()) {
            finding("the cellar for the record sources could not be made", path);
        }
    }

    // Runs a statement to its end; SQLite's refusal is the finding.
    void run(const QString& sql, const QVariantList& params, const QString& source) {
        db::Result<db::Statement> statement = db_.prepare(sql);
        if (!statement) finding("SQLite refused a parsed text", source + u'\n' + sql);
        if (db::Status status = statement.value().bindAll(params); status.failed()) {
            finding("SQLite refused the values of a parsed text", source + u'\n' + sql);
        }
        for (;;) {
            db::Result<bool> more = statement.value().step();
            if (!more) {
                finding("SQLite failed on a parsed text",
                        source + u'\n' + sql + u'\n' + more.error().message);
            }
            if (!*more) return;
        }
    }

private:
    QTemporaryDir folder_;
    db::Database db_;
};

// A message is short and shows nothing a terminal would act on.
inline void checkMessage(const db::Error& error, const QString& source) {
    constexpr qsizetype kLongestMessage = 400;
    if (error.message.size() > kLongestMessage) finding("a message too long", error.message);
    if (!error.message.isValidUtf16()) {
        finding("a message with half a character", source + u'\n' + error.message);
    }
    for (char32_t c : error.message.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            finding("a message with an invisible character", source + u'\n' + error.message);
        }
    }
}

}  // namespace vt::fuzz
