#include "db/KeyIndex.h"

#include <algorithm>

namespace vt::db {

void KeyIndex::build(const std::vector<qint64>& keys) {
    clear();
    qint64 largest = 0;
    for (qint64 key : keys) largest = std::max(largest, key);
    // The table may be up to four times the view (plus a little) before keys count as spread.
    const qint64 tableLimit = 4 * qint64(keys.size()) + 1024;
    table_.assign(size_t(std::min(largest, tableLimit) + 1), -1);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (fitsTable(keys[i])) {
            table_[size_t(keys[i])] = int(i);
        } else {
            spread_.emplace(keys[i], int(i));
        }
    }
    built_ = true;
}

void KeyIndex::clear() {
    table_.clear();
    spread_.clear();
    built_ = false;
}

void KeyIndex::add(qint64 key, int position) {
    if (!built_) return;
    // The table grows with the view, by half again at a time, within the same bound.
    const qint64 tableLimit = 4 * (qint64(position) + 1) + 1024;
    if (!fitsTable(key) && key >= 0 && key <= tableLimit) {
        const qint64 grown = std::max(key + 1, qint64(table_.size()) * 3 / 2);
        table_.resize(size_t(std::min(grown, tableLimit + 1)), -1);
    }
    if (fitsTable(key)) {
        table_[size_t(key)] = position;
    } else {
        spread_[key] = position;
    }
}

int KeyIndex::positionOf(qint64 key) const {
    if (fitsTable(key)) return table_[size_t(key)];
    const auto found = spread_.find(key);
    return found == spread_.end() ? -1 : found->second;
}

}  // namespace vt::db
