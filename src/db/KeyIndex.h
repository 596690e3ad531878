#pragma once

#include <QtGlobal>
#include <unordered_map>
#include <vector>

namespace vt::db {

// Where each row key stands in a view. Row keys are mostly dense (1, 2, 3, ...), so a
// plain table indexed by key serves; keys spread too far apart go into a hash map.
class KeyIndex {
public:
    bool isBuilt() const { return built_; }
    void build(const std::vector<qint64>& keys);
    void clear();
    // Records a key appended at this position; nothing when the index is not built.
    // Keys may be added a page at a time as a view is read.
    void add(qint64 key, int position);
    int positionOf(qint64 key) const;  // -1 when the key is not in the view

private:
    bool fitsTable(qint64 key) const { return key >= 0 && key < qint64(table_.size()); }

    std::vector<int> table_;
    std::unordered_map<qint64, int> spread_;
    bool built_ = false;
};

}  // namespace vt::db
