#include "db/TreeWalk.h"

#include <QFile>
#include <cstring>

namespace vt::db {
namespace {

// Page kinds of the file format: the first byte of a page's header.
constexpr quint8 kIndexInterior = 2;
constexpr quint8 kTableInterior = 5;
constexpr quint8 kIndexLeaf = 10;
constexpr quint8 kTableLeaf = 13;

// The page that holds the byte the engine locks on; it is never written.
constexpr qint64 kLockByte = 0x40000000;
// Beyond this many, further problems add nothing a user could act on.
constexpr qsizetype kMostProblems = 10;

quint32 bigEndian4(const uchar* at) {
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | at[3];
}

quint32 bigEndian2(const uchar* at) {
    return (quint32(at[0]) << 8) | at[1];
}

// What a page holds, read as a page of a tree: whether it is one, and where it leads. Every
// page is read this way in one pass in the order of the file, which the system reads many
// times faster than the order of the trees; the trees are then followed through these.
struct PageSummary {
    quint8 kind = 0;  // a tree page's kind, 0 when the page cannot be one
    quint32 cells = 0;
    quint32 next = 0;  // its first four bytes: the next page of an overflow chain or free list
    quint32 childrenBegin = 0;
    quint32 childrenEnd = 0;
    quint32 overflowsBegin = 0;
    quint32 overflowsEnd = 0;
};

// The overflow pages of one long payload: the first and how many follow it in a chain.
struct OverflowChain {
    quint32 first = 0;
    quint32 pages = 0;
};

class Walker {
public:
    explicit Walker(QFile& file) : file_(file), size_(file.size()) {}

    TreeWalkReport run(const std::vector<TreeRoot>& roots) {
        if (readPages()) {
            markPagesNoTreeOwns();
            walkTree(QStringLiteral("sqlite_master"), 1);
            for (const TreeRoot& root : roots) walkTree(root.name, root.page);
            walkFreeList();
            findPagesNothingReaches();
        }
        return std::move(report_);
    }

private:
    // Reads the whole file in large blocks, the header first, summarizing each page.
    bool readPages() {
        QByteArray block(qsizetype(kBlockSize), Qt::Uninitialized);
        const qint64 first = file_.read(block.data(), qMin<qint64>(size_, kBlockSize));
        if (first < 100 || !readHeader(reinterpret_cast<const uchar*>(block.constData()))) {
            if (report_.problems.isEmpty())
                problem(QStringLiteral("The file does not begin as a database does."));
            return false;
        }
        summaries_.resize(size_t(pages_) + 1);
        const qint64 pagesPerBlock = kBlockSize / pageSize_;
        quint32 number = 1;
        for (qint64 got = first; got > 0;) {
            const auto* at = reinterpret_cast<const uchar*>(block.constData());
            // A file that grew while it was read is read to the length first measured.
            for (qint64 i = 0; i < got / pageSize_ && number <= pages_; ++i, ++number) {
                summarize(number, at + i * pageSize_);
            }
            if (number > pages_) break;
            got = file_.read(block.data(), pagesPerBlock * pageSize_);
            if (got < 0) {
                problem(QStringLiteral("The file could not be read: %1").arg(file_.errorString()));
                return false;
            }
        }
        if (number <= pages_) {
            problem(QStringLiteral("The file ended before its page %1.").arg(number));
            return false;
        }
        return true;
    }

    bool readHeader(const uchar* header) {
        if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
        pageSize_ = bigEndian2(header + 16) == 1 ? 65536 : bigEndian2(header + 16);
        usable_ = pageSize_ - header[20];
        if (pageSize_ < 512 || (pageSize_ & (pageSize_ - 1)) != 0 || usable_ < 480) {
            problem(QStringLiteral("The file's header gives no valid page size."));
            return false;
        }
        if (size_ % pageSize_ != 0) {
            problem(QStringLiteral("The file's length of %1 bytes is not a whole number of "
                                   "pages of %2 bytes.")
                        .arg(size_)
                        .arg(pageSize_));
            return false;
        }
        pages_ = quint32(size_ / pageSize_);
        // The count in the header counts only when the file was last written by an engine
        // that keeps it (its change counter then matches).
        const quint32 counted = bigEndian4(header + 28);
        if (counted != 0 && bigEndian4(header + 24) == bigEndian4(header + 92) &&
            counted != pages_) {
            problem(QStringLiteral("The file holds %1 pages, but its header counts %2.")
                        .arg(pages_)
                        .arg(counted));
            return false;
        }
        freeTrunk_ = bigEndian4(header + 32);
        freePages_ = bigEndian4(header + 36);
        autoVacuum_ = bigEndian4(header + 52) != 0;
        // Worked out once: every cell of the file is measured against them.
        mostLocalInTable_ = usable_ - 35;
        mostLocalInIndex_ = (usable_ - 12) * 64 / 255 - 23;
        leastLocal_ = (usable_ - 12) * 32 / 255 - 23;
        seen_.assign(size_t(pages_) + 1, false);
        return true;
    }

    // Reads the page as a page of a tree; a page that is none (an overflow page, a free
    // page, rubbish) keeps kind 0 and is refused if a tree leads to it.
    void summarize(quint32 number, const uchar* at) {
        PageSummary& page = summaries_[number];
        page.next = bigEndian4(at);
        const quint32 header = number == 1 ? 100 : 0;
        const quint8 kind = at[header];
        if (kind != kIndexInterior && kind != kTableInterior && kind != kIndexLeaf &&
            kind != kTableLeaf) {
            return;
        }
        const bool interior = kind == kIndexInterior || kind == kTableInterior;
        const quint32 pointers = header + (interior ? 12 : 8);
        const quint32 cells = bigEndian2(at + header + 3);
        if (pointers + 2 * cells > usable_) return;
        page.childrenBegin = page.childrenEnd = quint32(children_.size());
        page.overflowsBegin = page.overflowsEnd = quint32(overflows_.size());
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 cell = bigEndian2(at + pointers + 2 * i);
            if (cell < pointers + 2 * cells || !readCell(at, cell, kind)) {
                children_.resize(page.childrenBegin);
                overflows_.resize(page.overflowsBegin);
                return;
            }
        }
        if (interior) children_.push_back(bigEndian4(at + header + 8));
        page.kind = kind;
        page.cells = cells;
        page.childrenEnd = quint32(children_.size());
        page.overflowsEnd = quint32(overflows_.size());
    }

    // Reads a variable-length integer of the file format at `at`, ending before `end`.
    static bool varint(const uchar*& at, const uchar* end, quint64& value) {
        value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end) return false;
            const uchar byte = *at++;
            if (i == 8) {
                value = (value << 8) | byte;
                return true;
            }
            value = (value << 7) | (byte & 0x7f);
            if (!(byte & 0x80)) return true;
        }
        return true;
    }

    // Reads a cell: its child page, and the overflow pages of a payload too long for it;
    // false when the cell does not lie within its page.
    bool readCell(const uchar* pageStart, quint32 offset, quint8 kind) {
        const uchar* end = pageStart + usable_;
        const uchar* at = pageStart + offset;
        if (kind == kIndexInterior || kind == kTableInterior) {
            if (offset + 4 > usable_) return false;
            children_.push_back(bigEndian4(at));
            at += 4;
        }
        quint64 payload = 0;
        quint64 key = 0;
        if (kind == kTableInterior) return varint(at, end, key);
        if (!varint(at, end, payload)) return false;
        if (kind == kTableLeaf && !varint(at, end, key)) return false;
        const quint64 local = localPayload(payload, kind == kTableLeaf);
        if (local == payload) return payload <= quint64(end - at);
        if (local + 4 > quint64(end - at)) return false;
        const quint64 chain = (payload - local + usable_ - 5) / (usable_ - 4);
        if (chain > pages_) return false;
        overflows_.push_back({bigEndian4(at + local), quint32(chain)});
        return true;
    }

    // The part of a payload kept on the cell's own page, by the file format's rule.
    quint64 localPayload(quint64 payload, bool tableLeaf) const {
        const quint64 most = tableLeaf ? mostLocalInTable_ : mostLocalInIndex_;
        if (payload <= most) return payload;
        const quint64 kept = leastLocal_ + (payload - leastLocal_) % (usable_ - 4);
        return kept <= most ? kept : leastLocal_;
    }

    // The lock-byte page and, in a file kept by auto-vacuum, the pointer-map pages.
    void markPagesNoTreeOwns() {
        const qint64 lockPage = kLockByte / pageSize_ + 1;
        if (lockPage <= pages_) seen_[size_t(lockPage)] = true;
        if (!autoVacuum_) return;
        const quint32 step = usable_ / 5 + 1;
        for (quint32 map = 2; map <= pages_; map += step) {
            seen_[map == lockPage && map + 1 <= pages_ ? map + 1 : map] = true;
        }
    }

    // Marks a page as reached; false (and a problem) when it cannot be or already was.
    bool claim(quint32 page, const QString& tree) {
        if (page < 1 || page > pages_) {
            problem(QStringLiteral("'%1' leads to page %2 of a file of %3 pages.")
                        .arg(tree)
                        .arg(page)
                        .arg(pages_));
            return false;
        }
        if (seen_[page]) {
            problem(QStringLiteral("Page %1, reached from '%2', is reached twice.")
                        .arg(page)
                        .arg(tree));
            return false;
        }
        seen_[page] = true;
        return true;
    }

    void walkTree(const QString& tree, qint64 root) {
        if (root < 1 || root > pages_) {
            problem(
                QStringLiteral("The root page %1 of '%2' is not in the file.").arg(root).arg(tree));
            return;
        }
        const quint8 rootKind = summaries_[size_t(root)].kind;
        const bool isIndex = rootKind == kIndexInterior || rootKind == kIndexLeaf;
        qint64 entries = 0;
        std::vector<quint32> pending{quint32(root)};
        while (!pending.empty() && report_.problems.size() < kMostProblems) {
            const quint32 number = pending.back();
            pending.pop_back();
            if (!claim(number, tree)) continue;
            const PageSummary& page = summaries_[number];
            const bool fits = isIndex ? (page.kind == kIndexInterior || page.kind == kIndexLeaf)
                                      : (page.kind == kTableInterior || page.kind == kTableLeaf);
            if (!fits) {
                problem(QStringLiteral("Page %1 is no sound page of '%2'.").arg(number).arg(tree));
                continue;
            }
            const bool interior = page.kind == kIndexInterior || page.kind == kTableInterior;
            // Table rows live in the leaves; an index keeps a key in every cell.
            if (isIndex || !interior) entries += page.cells;
            pending.insert(pending.end(), children_.begin() + page.childrenBegin,
                           children_.begin() + page.childrenEnd);
            for (quint32 i = page.overflowsBegin; i < page.overflowsEnd; ++i) {
                followOverflow(tree, overflows_[i]);
            }
        }
        report_.entries[tree] = entries;
    }

    void followOverflow(const QString& tree, const OverflowChain& chain) {
        quint32 next = chain.first;
        for (quint32 i = 0; i < chain.pages; ++i) {
            if (!claim(next, tree)) return;
            next = summaries_[next].next;
        }
        // The engine ends every chain with a null link, as the walk's count ends it.
        if (next != 0) {
            problem(QStringLiteral("A long row of '%1' runs on past its last page.").arg(tree));
        }
    }

    // The free list's trunk pages, read where they are: a copy just written has none.
    void walkFreeList() {
        const QString name = QStringLiteral("the free list");
        QByteArray trunkPage(qsizetype(pageSize_), Qt::Uninitialized);
        const auto* at = reinterpret_cast<const uchar*>(trunkPage.constData());
        quint64 free = 0;
        for (quint32 trunk = freeTrunk_; trunk != 0 && report_.problems.size() < kMostProblems;
             trunk = bigEndian4(at)) {
            if (!claim(trunk, name)) return;
            if (!file_.seek(qint64(trunk - 1) * pageSize_) ||
                file_.read(trunkPage.data(), pageSize_) != pageSize_) {
                problem(QStringLiteral("The free-list page %1 could not be read.").arg(trunk));
                return;
            }
            const quint32 leaves = bigEndian4(at + 4);
            if (leaves > usable_ / 4 - 2) {
                problem(QStringLiteral("The free-list page %1 is damaged.").arg(trunk));
                return;
            }
            for (quint32 i = 0; i < leaves; ++i) claim(bigEndian4(at + 8 + 4 * i), name);
            free += 1 + leaves;
        }
        if (free != freePages_ && report_.problems.isEmpty()) {
            problem(QStringLiteral("The free list holds %1 pages, but the header counts %2.")
                        .arg(free)
                        .arg(freePages_));
        }
    }

    void findPagesNothingReaches() {
        if (!report_.problems.isEmpty()) return;  // a broken tree leaves its pages unreached
        for (quint32 number = 1; number <= pages_; ++number) {
            if (!seen_[number]) {
                problem(QStringLiteral("Page %1 is reached from nothing.").arg(number));
                if (report_.problems.size() >= kMostProblems) return;
            }
        }
    }

    void problem(const QString& text) {
        if (report_.problems.size() < kMostProblems) report_.problems << text;
    }

    static constexpr qint64 kBlockSize = qint64(1) << 20;

    QFile& file_;
    qint64 size_;
    quint32 pageSize_ = 0;
    quint32 usable_ = 0;
    quint32 pages_ = 0;
    quint32 freeTrunk_ = 0;
    quint32 freePages_ = 0;
    bool autoVacuum_ = false;
    quint32 mostLocalInTable_ = 0;
    quint32 mostLocalInIndex_ = 0;
    quint32 leastLocal_ = 0;
    std::vector<PageSummary> summaries_;
    std::vector<quint32> children_;
    std::vector<OverflowChain> overflows_;
    std::vector<bool> seen_;
    TreeWalkReport report_;
};

}  // namespace

TreeWalkReport walkTrees(const QString& path, const std::vector<TreeRoot>& roots) {
    // Unbuffered: the walk reads in blocks of its own, which need no second copy.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return {
            {QStringLiteral("The file '%1' could not be read: %2").arg(path, file.errorString())},
            {}};
    }
    return Walker(file).run(roots);
}

}  // namespace vt::db
