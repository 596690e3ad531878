#include "support/AsOrdinaryUser.h"

#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vt::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// How the child process tells its verdict.
enum ChildStatus : int {
    kHeld = 0,
    kFailed = 1,
    kCouldNotChangeUser = 2,
    kUserUnknownHere = 3,  // no such user in this user namespace
    kSkipped = 4,
};

bool isSuperuser() {
    return geteuid() == 0;
}

// Whether the capabilities of this process let it change its user and group: root in a
// container may lack them, and then the check cannot run as anyone else.
bool mayChangeUser() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return true;  // no /proc: assume the usual root
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("CapEff:")) continue;
        bool ok = false;
        const qulonglong caps = line.mid(7).trimmed().toULongLong(&ok, 16);
        const qulonglong setgidAndSetuid = (1ULL << 6) | (1ULL << 7);
        return !ok || (caps & setgidAndSetuid) == setgidAndSetuid;
    }
    return true;
}

int giveOne(const char* path, const struct stat*, int, struct FTW*) {
    return lchown(path, kNobody, kNoGroup) == 0 ? 0 : errno;
}

[[noreturn]] void runInChild(const std::function<void()>& check) {
    if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0) {
        const int error = errno;
        std::fprintf(stderr, "could not become nobody: %s\n", std::strerror(error));
        std::fflush(stderr);
        _exit(error == EINVAL ? kUserUnknownHere : kCouldNotChangeUser);
    }
    check();
    std::fflush(stdout);
    const bool failed = ::testing::Test::HasFailure();
    if (failed) std::fprintf(stderr, "the check failed as the user nobody (see above)\n");
    std::fflush(stderr);
    _exit(failed ? kFailed : ::testing::Test::IsSkipped() ? kSkipped : kHeld);
}

// The folders above `path` must let others pass, or the user cannot reach what is given to
// it: a temporary folder under root's own (a TMPDIR in /root) would not.
int letOthersPassAbove(const QString& path) {
    for (QDir above = QFileInfo(path).absoluteDir(); !above.isRoot(); above.cdUp()) {
        const QByteArray local = QFile::encodeName(above.path());
        struct stat status {};
        if (stat(local.constData(), &status) != 0) return errno;
        if ((status.st_mode & S_IXOTH) != 0) continue;
        if (chmod(local.constData(), (status.st_mode & 07777) | S_IXOTH) != 0) return errno;
    }
    return 0;
}

}  // namespace

bool giveToOrdinaryUser(const QString& path) {
    if (!isSuperuser()) return true;
    const QByteArray local = QFile::encodeName(path);
    int error = letOthersPassAbove(path);
    if (error == 0) error = nftw(local.constData(), giveOne, 16, FTW_PHYS);
    if (error == 0) return true;
    ADD_FAILURE() << "could not give " << local.constData()
                  << " to nobody: " << std::strerror(error);
    return false;
}

void asOrdinaryUser(const std::function<void()>& check) {
    if (!isSuperuser()) {
        check();
        return;
    }
    if (!mayChangeUser()) GTEST_SKIP() << "the superuser here may not become another user";
    std::fflush(stdout);  // what is buffered would be written twice
    std::fflush(stderr);
    const pid_t child = fork();
    ASSERT_NE(child, -1) << "fork: " << std::strerror(errno);
    if (child == 0) runInChild(check);

    int status = 0;
    while (waitpid(child, &status, 0) == -1) {
        ASSERT_EQ(errno, EINTR) << "waitpid: " << std::strerror(errno);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the check as nobody ended by signal " << WTERMSIG(status);
    switch (WEXITSTATUS(status)) {
        case kHeld:
            return;
        case kSkipped:
            GTEST_SKIP() << "the check skipped as the user nobody";
        case kUserUnknownHere:
            GTEST_SKIP() << "the user nobody is not known in this container";
        case kCouldNotChangeUser:
            FAIL() << "the superuser could not become nobody";
        default:
            FAIL() << "the check failed as the user nobody";
    }
}

}  // namespace vt::test
