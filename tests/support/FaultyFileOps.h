#pragma once

#include <QStringList>

#include "platform/FileOps.h"

namespace vt::test {

// The real file layer, but with the changing calls (delete, rename, copy, sync) counted
// from 1, and chosen ones failing with a chosen condition without doing anything: a disk
// that fills, a drive pulled out, a crash of the program at that very step.
class FaultyFileOps : public platform::FileOps {
public:
    using Condition = platform::DiskCondition;

    // Calls first .. first+count-1 fail with the condition.
    void failCalls(int first, int count, Condition condition) {
        first_ = first;
        count_ = count;
        condition_ = condition;
    }
    void clearFaults() { count_ = 0; }
    int changingCalls() const { return calls_; }
    // What each changing call was, in order: "copy", "rename", ...
    const QStringList& log() const { return log_; }

    bool exists(const QString& path) override { return real_.exists(path); }
    bool folderExists(const QString& path) override { return real_.folderExists(path); }
    std::optional<QDateTime> lastModified(const QString& path) override {
        return real_.lastModified(path);
    }
    platform::FileStatus remove(const QString& path) override {
        if (auto fault = nextFault("remove")) return fault;
        return real_.remove(path);
    }
    platform::FileStatus renameOver(const QString& from, const QString& to) override {
        if (auto fault = nextFault("rename")) return fault;
        return real_.renameOver(from, to);
    }
    platform::FileStatus copy(const QString& from, const QString& to) override {
        if (auto fault = nextFault("copy")) return fault;
        return real_.copy(from, to);
    }
    platform::FileStatus syncFile(const QString& path) override {
        if (auto fault = nextFault("syncFile")) return fault;
        return real_.syncFile(path);
    }
    platform::FileStatus syncFolder(const QString& path) override {
        if (auto fault = nextFault("syncFolder")) return fault;
        return real_.syncFolder(path);
    }

private:
    platform::FileStatus nextFault(const char* call) {
        ++calls_;
        log_ << QString::fromLatin1(call);
        if (count_ <= 0 || calls_ < first_ || calls_ >= first_ + count_) return {};
        return platform::FileError{condition_, QStringLiteral("Injected failure of %1.").arg(call)};
    }

    platform::SystemFileOps real_;
    int first_ = 0;
    int count_ = 0;
    Condition condition_ = Condition::Other;
    int calls_ = 0;
    QStringList log_;
};

}  // namespace vt::test
