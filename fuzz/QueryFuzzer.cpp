// Record sources and report conditions as anyone might type them: each either parses and
// then runs on a small cellar, or is refused with a short message that shows no control
// character. A text that parses but that SQLite refuses is a finding.

#include "FuzzCellar.h"
#include "data/Cellar.h"
#include "db/Parser.h"
#include "db/Query.h"
#include "db/Sqlite.h"

using namespace vt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Cellar cellar;
    const db::Catalog& catalog = data::cellarCatalog();
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));

    const db::Result<db::RecordSource> source = db::parseRecordSource(text, catalog);
    if (!source) {
        fuzz::checkMessage(source.error(), text);
    } else if (source->storedQuery.isEmpty()) {
        const db::CompiledQuery query = db::compileKeysetQuery(*source, catalog);
        cellar.run(query.sql, query.params, text);
    }

    const db::Result<db::ExprPtr> condition = db::parseCondition(text, catalog);
    if (!condition) {
        fuzz::checkMessage(condition.error(), text);
    } else {
        QVariantList params;
        const QString where = db::compileCondition(**condition, catalog, params);
        cellar.run(QStringLiteral("SELECT ID FROM cabernet WHERE ") + where, params, text);
    }
    return 0;
}
