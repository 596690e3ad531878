#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace vt::db {

// A b-tree of a database file, as its schema names it.
struct TreeRoot {
    QString name;
    qint64 page = 0;
};

// What a walk of a database file's pages found.
struct TreeWalkReport {
    QStringList problems;  // empty when every page is where the file says it is
    // The entries of each tree walked, by name: the rows of a table, the keys of an index.
    std::map<QString, qint64> entries;
};

// Reads the file at `path` straight from the disk format, without the engine: its header,
// every page of each tree from its root (the schema's own tree on page 1 included), the
// overflow pages of long rows and the free list. It finds a file whose length is not its
// header's count of pages, a page that is not a page of the tree that leads to it (a page
// overwritten or never written), a cell that does not lie within its page, a page reached
// twice, and a page that nothing reaches. It reads the header and cell positions of each
// page, not the values in the cells: it costs a small part of the engine's quick_check,
// which also reads every value and the order of the keys.
TreeWalkReport walkTrees(const QString& path, const std::vector<TreeRoot>& roots);

}  // namespace vt::db
