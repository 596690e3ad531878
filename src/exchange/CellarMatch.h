#pragma once

#include <optional>

#include "db/Error.h"
#include "db/Sqlite.h"
#include "exchange/BottleImport.h"

// Importing a file a second time must not double the cellar: a record equal to a bottle
// the cellar held before the import (the fields that make a wine the same, see
// sameWineFields()) is found here, by the cellar's indexes, so that it can be left out.
namespace vt::exchange {

class CellarMatch {
public:
    // Looks among the bottles the cellar holds now; those added later (by the import that
    // asks) are not looked at, so equal rows of one file are all added. Nothing to look up
    // in an empty cellar.
    static db::Result<CellarMatch> prepare(const db::Database& cellar);

    // Whether the cellar held a bottle equal to this one.
    db::Result<bool> holds(const CheckedBottle& bottle);
    bool cellarWasEmpty() const { return !lookup_.isValid(); }

    // The fields of sameWineFields() the cellar has an index on, which a look-up may walk.
    static const QStringList& walkableFields();
    // The one of them whose index narrows a look-up most in this cellar: the one under whose
    // keys the fewest bottles stand alike (the sum of the squares of the bottles per key,
    // empty fields one key too).
    static db::Result<QString> narrowestField(const db::Database& cellar);
    // The look-up, with a parameter for each of sameWineFields() and the last ID, walking
    // the index of `walked` only.
    static QString lookupStatement(const QString& walked);
    QString walkedField() const { return walked_; }
    // The cellar's indexes that begin with the walked field, by name; none for an empty
    // cellar.
    db::Result<QStringList> indexesWalked(const db::Database& cellar) const;

private:
    db::Statement lookup_;
    qint64 lastId_ = 0;
    QString walked_;
};

}  // namespace vt::exchange
