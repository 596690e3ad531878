/*
 * Gives the columns of a bottle file their names for the user's messages. Field captions come from
 * data::plainCaption, built once in the order of bottleFields(), so a field's index there also
 * picks its caption. headerKind and columnsLine go through the header column by column and ask
 * whether the mapping sends each one into a field or a detail. columnsWithData reads the file's
 * rows, and mappingLeavesDataBehind weighs its answer against the mapping.
 */
#include "exchange/ColumnNames.h"

#include "data/BottleFields.h"
#include "data/CountText.h"

namespace vt::exchange {

namespace {

// In the order of bottleFields(), as the main window's caption panels read, without the
// colon some of them end in.
const QStringList& fieldCaptions() {
    // Built on the first call and kept for the program's life: every later call returns the same
    // list.
    static const QStringList captions = [] {
        QStringList plain;
        for (const QString& field : bottleFields()) {
            plain << data::plainCaption(*data::findBottleField(field));
        }
        return plain;
    }();
    return captions;
}

// In shownName, a name longer than this many characters is cut there and ends in an ellipsis.
constexpr qsizetype kLongestNameShown = 40;

// Every closing colon is chopped after normalizing, so "Year:" in a caption and "Year" in a header
// give the same key.
QString captionKey(QString caption) {
    caption = normalizedHeaderName(caption);
    while (caption.endsWith(u':')) caption.chop(1);
    return caption;
}

// Whether the column goes into the bottle: into a field, a detail or its picture.
bool isImported(const ColumnMapping& mapping, int column) {
    // value() gives an empty string for a column beyond either list, so such a column counts as
    // not imported.
    return !mapping.fieldOfColumn.value(column).isEmpty() ||
           !mapping.detailOfColumn.value(column).isEmpty();
}

// A name as a message can show it: printable, and short.
QString shownName(const QString& name) {
    QString shown;
    // A character that cannot be printed becomes '?', so a control character from the file cannot
    // break a message's lines. A name of 45 characters keeps its first 40, then the ellipsis.
    for (const QChar c : name.left(kLongestNameShown)) shown += c.isPrint() ? c : u'?';
    if (name.size() > kLongestNameShown) shown += u'\x2026';
    return shown;
}

// The names of the columns the mapping imports, unquoted: they stand in parentheses.
QString importedNames(const QStringList& header, const ColumnMapping& mapping) {
    QStringList names;
    for (int column = 0; column < header.size(); ++column) {
        if (!isImported(mapping, column)) continue;
        // A blank header cell is named by its place, counted from 1: "column 3".
        names << (header[column].trimmed().isEmpty() ? QStringLiteral("column %1").arg(column + 1)
                                                     : shownName(header[column]));
    }
    // With more than five imported names, eight for example, the line reads "a, b, c, d, e and 3
    // more".
    constexpr int kShown = 5;
    if (names.size() <= kShown) return names.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more")
        .arg(names.first(kShown).join(QStringLiteral(", ")))
        .arg(names.size() - kShown);
}

// A total column is not imported, yet headerKind counts it as known, so a file of the program's
// own columns still reads as Vintrove.
bool isTotalColumn(const QString& name) {
    const QString key = normalizedHeaderName(name);
    return key == u"totalcost" || key == u"totalvalue";
}

}  // namespace

QString fieldCaption(const QString& field) {
    if (field == data::detailsColumnNames().front()) return QStringLiteral("Drink By");
    // A name that bottleField() does not turn into one of bottleFields() gives index -1, and the
    // name is returned as given.
    const qsizetype index = bottleFields().indexOf(bottleField(field));
    return index < 0 ? field : fieldCaptions()[index];
}

QString fieldOfCaption(const QString& caption) {
    const QString key = captionKey(caption);
    // The first caption whose key matches wins.
    for (qsizetype i = 0; i < fieldCaptions().size(); ++i) {
        if (captionKey(fieldCaptions()[i]) == key) return bottleFields()[i];
    }
    return {};
}

HeaderKind headerKind(const QStringList& header, const ColumnMapping& recognised) {
    if (recognised.set == ColumnSet::Service) return HeaderKind::Service;
    qsizetype known = 0;
    for (int column = 0; column < header.size(); ++column) {
        if (isImported(recognised, column) || isTotalColumn(header[column])) {
            ++known;
        }
    }
    // An empty header has no column and so counts as Vintrove, since zero known equals its size of
    // zero.
    if (known == header.size()) return HeaderKind::Vintrove;
    return known == 0 ? HeaderKind::Unknown : HeaderKind::PartlyKnown;
}

QString headerKindName(HeaderKind kind) {
    switch (kind) {
        case HeaderKind::Vintrove:
            return QStringLiteral("Vintrove's columns");
        case HeaderKind::Service:
            return QStringLiteral("a cellar service's columns");
        case HeaderKind::PartlyKnown:
            return QStringLiteral("some columns this program does not know");
        case HeaderKind::Unknown:
            return QStringLiteral("columns this program does not know");
    }
    return {};
}

QString columnsLine(const QStringList& header, const ColumnMapping& mapping, bool asRecognised) {
    qsizetype imported = 0;
    for (int column = 0; column < header.size(); ++column) {
        if (isImported(mapping, column)) ++imported;
    }
    const qsizetype left = header.size() - imported;
    if (imported == 0) {
        return asRecognised ? QStringLiteral(
                                  "Recognised no column of the file; choose the field of each "
                                  "column to be imported.")
                            : QStringLiteral(
                                  "No column is imported; choose the field of each column to "
                                  "be imported.");
    }
    const QString verb = asRecognised ? QStringLiteral("Recognised") : QStringLiteral("Importing");
    const QString names = importedNames(header, mapping);
    if (left == 0) return QStringLiteral("%1 every column (%2).").arg(verb, names);
    // Each chained arg() fills the lowest placeholder left. For 6 columns with only Year imported,
    // asRecognised gives "Recognised 1 of 6 columns (Year); 5 will not be imported."
    return QStringLiteral("%1 %2 of %3 (%4); %5 will not be imported.")
        .arg(verb)
        .arg(imported)
        .arg(data::countOf(header.size(), QStringLiteral("column"), QStringLiteral("columns")),
             names)
        .arg(left);
}

QString fewNames(const QStringList& names, int shown) {
    QStringList quoted;
    for (const QString& name : names.first(std::min<qsizetype>(names.size(), shown))) {
        quoted << QStringLiteral("\"%1\"").arg(shownName(name));
    }
    const QString list = quoted.join(QStringLiteral(", "));
    if (names.size() <= shown) return list;
    return QStringLiteral("%1 and %2 more").arg(list).arg(names.size() - shown);
}

// Rows are read only until each column has shown a value, so a file whose columns all fill early
// is not read to its end. A value of blanks alone does not count, and cells beyond the header's
// width are ignored.
db::Result<QList<bool>> columnsWithData(const CsvFile& file) {
    const qsizetype columns = file.header().size();
    QList<bool> withData(columns, false);
    qsizetype found = 0;
    CsvFile::Reader rows = file.rows();
    while (found < columns) {
        db::Result<std::optional<CsvRecord>> record = rows.next();
        // A read error ends the walk; a fault kept on a record does not.
        if (!record) return record.error();
        if (!record->has_value()) break;
        const QStringList& fields = record->value().fields;
        for (qsizetype column = 0; column < std::min(columns, fields.size()); ++column) {
            if (withData[column] || fields[column].trimmed().isEmpty()) continue;
            withData[column] = true;
            ++found;
        }
    }
    return withData;
}

bool mappingLeavesDataBehind(const ColumnMapping& mapping, const QList<bool>& withData) {
    bool dataLeft = false;
    for (qsizetype column = 0; column < mapping.fieldOfColumn.size(); ++column) {
        const QString& field = mapping.fieldOfColumn[column];
        // A column going into Winery or Type settles the answer at once as false, even after a
        // column left behind has been seen.
        if (field == u"Winery" || field == u"Type") return false;
        if (!isImported(mapping, int(column)) && withData.value(column)) dataLeft = true;
    }
    return dataLeft;
}

}  // namespace vt::exchange
