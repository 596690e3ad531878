// Record sources and report conditions as anyone might type them: each either parses and
// then runs on a small cellar, or is refused with a short message that shows no control
// character. A text that parses but that SQLite refuses is a finding.

#include <QList>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "data/Cellar.h"
#include "db/Parser.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace {

using namespace vt;

// Bottles with NULLs, numbers, letters beyond ASCII, an emoji and SQL's wildcards.
constexpr const char* kBottles = R"sql(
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
        if (data::createCellar(path) || db_.open(path) || db_.exec(QString::fromUtf8(kBottles))) {
            fuzz::finding("the cellar for the record sources could not be made", path);
        }
    }

    // Runs a statement to its end; SQLite's refusal is the finding.
    void run(const QString& sql, const QVariantList& params, const QString& source) {
        db::Result<db::Statement> statement = db_.prepare(sql);
        if (!statement) fuzz::finding("SQLite refused a parsed text", source + u'\n' + sql);
        if (db::Status status = statement.value().bindAll(params)) {
            fuzz::finding("SQLite refused the values of a parsed text", source + u'\n' + sql);
        }
        for (;;) {
            db::Result<bool> more = statement.value().step();
            if (!more) {
                fuzz::finding("SQLite failed on a parsed text",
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
void checkMessage(const db::Error& error, const QString& source) {
    constexpr qsizetype kLongestMessage = 400;
    if (error.message.size() > kLongestMessage) fuzz::finding("a message too long", error.message);
    if (!error.message.isValidUtf16()) {
        fuzz::finding("a message with half a character", source + u'\n' + error.message);
    }
    for (char32_t c : error.message.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            fuzz::finding("a message with an invisible character", source + u'\n' + error.message);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Cellar cellar;
    const db::Catalog& catalog = data::cellarCatalog();
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));

    const db::Result<db::RecordSource> source = db::parseRecordSource(text, catalog);
    if (!source) {
        checkMessage(source.error(), text);
    } else if (source->storedQuery.isEmpty()) {
        const db::CompiledQuery query = db::compileKeysetQuery(*source, catalog);
        cellar.run(query.sql, query.params, text);
    }

    const db::Result<db::ExprPtr> condition = db::parseCondition(text, catalog);
    if (!condition) {
        checkMessage(condition.error(), text);
    } else {
        QVariantList params;
        const QString where = db::compileCondition(**condition, catalog, params);
        cellar.run(QStringLiteral("SELECT ID FROM cabernet WHERE ") + where, params, text);
    }
    return 0;
}
