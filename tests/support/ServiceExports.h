#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The two exports of a cellar service's inventory, as the service writes them, made by the
// tests from a few wines: its List (one row per wine with a Quantity) and its Inventory
// (one row per bottle, no Quantity). Dates month/day/year, a blank where a field is empty.
namespace vt::test {

struct ServiceWine {
    QString iWine;
    QString producer;
    QString varietal;
    QString vintage;
    QString price;
    QString purchaseDate;
    QString location;
    QString bin;
    QString rating;  // the service's MY
    int bottles = 1;
};

QByteArray serviceListFile(const std::vector<ServiceWine>& wines);
// Each wine's bottles as rows of their own, the wines one after the other.
QByteArray serviceInventoryFile(const std::vector<ServiceWine>& wines);

}  // namespace vt::test
