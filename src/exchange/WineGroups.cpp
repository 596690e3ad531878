/*
 * Gathers checked bottle rows into wines. wineKey builds a text key from the source's wine id and
 * the cellar's key fields. WineGroups::add keeps the first row of each key and counts the rows
 * that share it. indexOf_ maps a key to its place in wines_, so wines keep the order of their
 * first row, and takeWines writes each count into its record before emptying both containers.
 */
#include "exchange/WineGroups.h"

#include "data/Cellar.h"

namespace vt::exchange {

namespace {

// The key's fields, by their place among the cellar's columns.
const std::vector<int>& keyColumns() {
    static const std::vector<int> columns = [] {
        std::vector<int> found;
        for (const QString& name : sameWineFields()) {
            found.push_back(int(bottleFields().indexOf(name)));
        }
        return found;
    }();
    return columns;
}

// Folds ASCII letters only, as the cellar's NOCASE columns compare: "É" and "é" stay
// apart there, so they stay apart here.
QString asciiFolded(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

QString keyPart(const QVariant& value) {
    // A missing or null value gives "-", which no other part can give, since the other parts begin
    // with '#' or a quote.
    if (!value.isValid() || value.isNull()) return QStringLiteral("-");
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
            // Every number, whatever its type, is written as a double with 17 significant digits,
            // so an int 5 and a double 5.0 both give "#5".
            return QLatin1Char('#') + QString::number(value.toDouble(), 'g', 17);
        default:
            return QLatin1Char('"') + asciiFolded(value.toString());
    }
}

}  // namespace

QString wineKey(const CheckedBottle& bottle, const QString& wineId) {
    // Parts are joined by the control character 0x1F; an empty wine id and a null value both give
    // "-", while an empty text gives a lone quote.
    QString key = wineId.isEmpty() ? QStringLiteral("-") : QLatin1Char('"') + wineId;
    for (int column : keyColumns()) {
        key += QChar(0x1F);
        key += keyPart(bottle.values[size_t(column)]);
    }
    return key;
}

void WineGroups::add(CheckedBottle bottle, const QString& wineId) {
    ++rows_;
    const QString key = wineKey(bottle, wineId);
    const auto found = indexOf_.constFind(key);
    if (found != indexOf_.cend()) {
        // A later row of a wine already seen only adds to its count; its own values are dropped.
        ++wines_[size_t(found.value())].bottles;
        return;
    }
    indexOf_.insert(key, qsizetype(wines_.size()));
    wines_.push_back({std::move(bottle), 1});
}

std::vector<CheckedBottle> WineGroups::takeWines() {
    std::vector<CheckedBottle> wines;
    wines.reserve(wines_.size());
    for (Wine& wine : wines_) {
        setBottlesOnHand(wine.first, wine.bottles);
        wines.push_back(std::move(wine.first));
    }
    wines_.clear();
    indexOf_.clear();
    return wines;
}

}  // namespace vt::exchange
