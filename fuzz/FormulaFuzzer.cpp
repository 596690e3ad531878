// Report selection formulas and sort fields as a hand-edited report file or a typed value
// might give them: each either reads and then runs on a small cellar, or is refused with a
// short message that shows no control character. A formula that reads but that SQLite
// refuses is a finding.

#include "FuzzCellar.h"
#include "data/Cellar.h"
#include "db/Query.h"
#include "reportengine/Formula.h"

using namespace vt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Cellar cellar;
    const auto [formula, sortField] = fuzz::twoTexts(fuzz::bytesOf(data, size));

    const db::Result<db::ExprPtr> selection = reportengine::parseSelectionFormula(formula);
    if (!selection) {
        fuzz::checkMessage(selection.error(), formula);
    } else if (*selection) {
        QVariantList params;
        const QString where = db::compileCondition(**selection, data::cellarCatalog(), params);
        cellar.run(QStringLiteral("SELECT ID FROM cabernet WHERE ") + where, params, formula);
    }

    const db::Result<reportengine::SortField> sort = reportengine::parseSortField(sortField);
    if (!sort) fuzz::checkMessage(sort.error(), sortField);
    return 0;
}
