/*
 * Writes a cellar service's two CSV exports from test wines, with CRLF line ends. List files have
 * one row per wine with a Quantity column. Inventory files repeat each wine once per bottle.
 */
#include "support/ServiceExports.h"

#include <QStringList>

namespace vt::test {

namespace {

QByteArray row(const ServiceWine& wine, const QString& quantity) {
    QStringList fields{
        wine.iWine, wine.producer, wine.varietal, wine.vintage, QStringLiteral("Napa Valley"),
        wine.price};
    // Quantity sits right after Price, as in the List header. An empty quantity leaves the column
    // out, matching the Inventory header.
    if (!quantity.isEmpty()) fields << quantity;
    fields << wine.purchaseDate << wine.location << wine.bin << wine.rating;
    // Fields are joined without quoting, so a value holding a comma would shift the columns after
    // it.
    return fields.join(u',').toUtf8() + "\r\n";
}

}  // namespace

QByteArray serviceListFile(const std::vector<ServiceWine>& wines) {
    QByteArray file =
        "iWine,Producer,Varietal,Vintage,Appellation,Price,Quantity,PurchaseDate,Location,Bin,"
        "MY\r\n";
    for (const ServiceWine& wine : wines) file += row(wine, QString::number(wine.bottles));
    return file;
}

QByteArray serviceInventoryFile(const std::vector<ServiceWine>& wines) {
    QByteArray file =
        "iWine,Producer,Varietal,Vintage,Appellation,Price,PurchaseDate,Location,Bin,MY\r\n";
    for (const ServiceWine& wine : wines) {
        // A wine with zero bottles writes no rows at all.
        for (int bottle = 0; bottle < wine.bottles; ++bottle) file += row(wine, {});
    }
    return file;
}

}  // namespace vt::test
