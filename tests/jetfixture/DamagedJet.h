#pragma once

// Jet files damaged one byte at a time, as a disk or a copy damages them: the cases that once
// crashed, looped or made up bottles in libmdb's reading, for the tests and the fuzz seeds.

#include <QByteArray>
#include <QList>

#include "JetFixture.h"

namespace vt::jetfixture {

// The bytes of the database as writeJetDatabase lays them down; empty when it cannot.
QByteArray jetFileBytes(const JetDatabase& database);

int jetPageSize(JetVersion version);
// The page of the table definition of the database's last table (the fixture writes the
// catalog's own first), and the data pages that table owns.
int lastTablePage(const QByteArray& bytes, JetVersion version);
QList<int> dataPagesOf(const QByteArray& bytes, JetVersion version, int tablePage);

// `bytes` with the byte at `page`, `offset` set to `value`.
QByteArray withByte(QByteArray bytes, JetVersion version, int page, int offset, int value);

// The sample cellar (Jet 3) with page 2, offset 35 set to 0x10: the catalog's table
// definition then finds its usage map in row 16 of a page that holds fewer, and libmdb, which
// once crashed there, reads past the page.
QByteArray jetCatalogWithItsUsageMapMissing();
// The sample cellar (Jet 4) whose table definition counts 255 columns on its one page: libmdb
// once read on past it without end, its memory growing.
QByteArray jetTableOfTooManyColumns();
// The sample cellar (Jet 4) whose first data page of bottles says it holds 0xffff rows.
QByteArray jetPageWithTooManyRows();
// The sample cellar (Jet 4) whose table definition lists one column only.
QByteArray jetTableOfOneColumn();
// The sample cellar (Jet 4) whose first data page has the place of its first row moved.
QByteArray jetRowMoved();
// The sample cellar (Jet 3) whose memo "Short note", its pointer says, lies on a page far past
// the file's end: libmdb writes "offset ... is beyond EOF" on its standard error as it reads
// that bottle.
QByteArray jetMemoPastTheEnd();

}  // namespace vt::jetfixture
