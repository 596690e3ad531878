/*
 * Reads a Jet file's bottles through JetReader and converts each row with JetConversion. It keeps
 * only the typed bottle fields, and numbers the bottles in the file's order.
 */
#include "exchange/JetImport.h"

#include "exchange/JetConversion.h"
#include "exchange/JetReader.h"
#include "platform/FileOps.h"

namespace vt::exchange {

db::Result<JetBottles> readJetBottles(const QString& path) {
    // A path that is not a regular file is refused with error code 1 before any reader is opened.
    if (platform::FileStatus refused = platform::requireRegularFile(path))
        return db::Error{1, refused->message};
    db::Result<std::unique_ptr<JetReader>> reader = JetReader::open(path);
    if (!reader) return reader.error();
    JetConversion conversion((*reader)->columns());
    JetBottles result;
    int row = 0;
    const db::Status read = (*reader)->readRows([&](const JetRowValues& values) {
        const CellarRow converted = conversion.convert(values);
        IncomingBottle bottle;
        bottle.row = ++row;
        // Only the typed fields: the totals are worked out again by the import's checks.
        for (const QString& field : bottleFields()) {
            bottle.fields.emplace_back(field, converted.value(field));
        }
        result.bottles.push_back(std::move(bottle));
        // Returning true asks for the next row; every row is taken.
        return true;
    });
    if (read.failed()) return read.error();
    // Only the columns left out are passed on. Values left out within rows show up as empty fields
    // for the import's checks.
    result.columnsLeftOut = conversion.columnsLeftOut();
    return result;
}

}  // namespace vt::exchange
