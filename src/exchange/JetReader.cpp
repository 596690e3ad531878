/*
 * Runs a separate reading program on one Jet file under limits of time, memory and output, and
 * turns what it writes into a checked result. open() sizes the limits from the file, starts the
 * Child, and requires the first item on its standard output, parsed by JetFrameReader, to be the
 * start. readRows() then pulls rows one by one, each wait driven by the process's own events
 * against a single deadline set at start. Standard error is collected on the side and capped, and
 * going over any cap kills the child and records why. At the end finish() collects the child and
 * demands a clean exit, silence on standard error and the full listed row count, mapping each way
 * of failing to its own message.
 */
#include "exchange/JetReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "data/CountText.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace vt::exchange {
namespace {

using namespace std::chrono_literals;

// The error code every failure from this reader carries, whatever the cause.
constexpr int kJetReadFailure = 2001;
constexpr qint64 kMegabyte = 1 << 20;
constexpr auto kBaseTime = 60s;
constexpr auto kTimePerMegabyte = 2s;
constexpr qint64 kDefaultMemory = 1024 * kMegabyte;
// Room beyond the data limit for the address space the libraries' code and tables take.
constexpr qint64 kAddressSpaceSlack = 512 * kMegabyte;
constexpr qint64 kBaseOutput = 64 * kMegabyte;
constexpr qint64 kOutputPerFileByte = 64;
// libmdb's complaints beyond this much are not read: the child is stopped.
constexpr qint64 kErrorBytes = 16 * 1024;
constexpr int kErrorLinesShown = 3;
constexpr int kErrorLineLength = 120;
// How long a killed child may take to be gone.
constexpr int kKilledWaitMs = 30000;

#ifdef Q_OS_WIN
const QString kReadingProgram = QStringLiteral("vintrove-jet-read.exe");
#else
const QString kReadingProgram = QStringLiteral("vintrove-jet-read");
#endif

// One process-wide set of limits, read by limitsFor() at each open(), so setJetReadLimits()
// affects only readers opened after it.
JetReadLimits& currentLimits() {
    static JetReadLimits limits;
    return limits;
}

// The limits for a file of `fileSize` bytes, the defaults filled in.
JetReadLimits limitsFor(qint64 fileSize) {
    // Each zero field is filled on its own. For example, a 10 MB file (10485760 bytes) gets 60 s +
    // 2 s × 10 = 80 s and 64 MiB + 64 × 10 MiB = 704 MiB of output. The size is divided down to
    // whole megabytes, so 1.9 MB counts as 1.
    JetReadLimits limits = currentLimits();
    if (limits.program.isEmpty()) {
        // An empty program means the reading program beside this application's executable.
        limits.program = QDir(QCoreApplication::applicationDirPath()).filePath(kReadingProgram);
    }
    if (limits.time <= 0ms) {
        limits.time = kBaseTime + kTimePerMegabyte * (fileSize / kMegabyte);
    }
    if (limits.memoryBytes <= 0) limits.memoryBytes = kDefaultMemory;
    if (limits.outputBytes <= 0) limits.outputBytes = kBaseOutput + kOutputPerFileByte * fileSize;
    return limits;
}

QString damaged(const QString& what) {
    return QStringLiteral("the file is damaged: %1").arg(what);
}

// The first lines the child wrote of its own, readable and short. libmdb's own lines on the
// same stream ("offset 73728 is beyond EOF") tell the user nothing: they only show that
// the file is damaged, and are never passed on.
QString childsOwnLines(const QByteArray& errors) {
    // Only lines starting with kJetReadSays count. The prefix is cut, non-printable characters
    // become '?', blank results are skipped, long ones end at 120 characters plus '~', and reading
    // stops after three lines.
    QStringList lines;
    for (const QByteArray& raw : errors.split('\n')) {
        if (!raw.startsWith(kJetReadSays)) continue;
        QString line;
        for (const QChar c : QString::fromUtf8(raw.sliced(qstrlen(kJetReadSays))).trimmed()) {
            line += c.isPrint() ? c : u'?';
        }
        if (line.isEmpty()) continue;
        if (line.size() > kErrorLineLength) line = line.left(kErrorLineLength) + u'~';
        lines << line;
        if (lines.size() == kErrorLinesShown) break;
    }
    return lines.join(QStringLiteral("; "));
}

// What the child said, in parentheses after the reason; nothing when it said nothing.
QString inParentheses(const QString& said) {
    return said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said);
}

#ifdef Q_OS_UNIX
// Runs in the child between fork and exec: only calls that are safe there.
void limitChild(qint64 memoryBytes, qint64 seconds) {
    // Soft and hard bounds are set to the same value, so the child cannot raise them again; a
    // failing setrlimit is ignored.
    const auto limit = [](int resource, rlim_t value) {
        const rlimit bound{value, value};
        setrlimit(resource, &bound);
    };
    limit(RLIMIT_DATA, rlim_t(memoryBytes));
    // Address space gets the data limit plus kAddressSpaceSlack, e.g. 1 GiB + 512 MiB with the
    // defaults.
    limit(RLIMIT_AS, rlim_t(memoryBytes + kAddressSpaceSlack));
    // No core dump for a child that crashes on a damaged file.
    limit(RLIMIT_CORE, 0);
    // A second guard, should this program be stopped before it can stop the child.
    limit(RLIMIT_CPU, rlim_t(seconds + 1));
#ifdef Q_OS_LINUX
    // On Linux the child is killed if this process dies, so it cannot outlive its reader.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}
#endif

}  // namespace

// Replaces all four fields at once; zero fields still fall back to the defaults in limitsFor().
void setJetReadLimits(const JetReadLimits& limits) {
    currentLimits() = limits;
}

const JetReadLimits& jetReadLimits() {
    return currentLimits();
}

// Every failure message names the file in native separators and ends with a period after the
// reason.
db::Error jetFailure(const QString& path, const QString& why) {
    return db::Error{
        kJetReadFailure,
        QStringLiteral("'%1' cannot be converted: %2.").arg(QDir::toNativeSeparators(path), why)};
}

// vintrove-jet-read reading one file, and the stream read from it.
class JetReader::Child {
public:
    Child(const QString& path, const JetReadLimits& limits) : path_(path), limits_(limits) {}

    // Stopping and then waiting means destruction kills and reaps any child still running, e.g.
    // when readRows() ends early at the caller's request.
    ~Child() {
        stop();
        waitUntilGone();
    }

    const QString& path() const { return path_; }

    db::Status start();
    // The next item of the stream, waiting for it within the time limit.
    JetFrameReader::Item next();
    // After the end of the stream: the child must leave without a word on standard error.
    db::Status finish();
    // Why the stream broke off, for an item that is neither a start, a row nor an end.
    db::Error failure(JetFrameReader::Item item);

    const JetFrameReader& frames() const { return frames_; }

private:
    enum class Stopped { No, Time, Output, Errors };

    enum class Until { Output, Finished };

    void waitForEvent();
    void runEvents(Until until);
    void takeOutput();
    void takeErrors();
    void stop(Stopped why = Stopped::No);
    void waitUntilGone();
    bool over() const { return process_.state() == QProcess::NotRunning; }
    int remainingMs() const {
        return int(
            std::clamp<qint64>(deadline_.remainingTime(), 0, std::numeric_limits<int>::max()));
    }
    QString whyChildEnded() const;

    QString path_;
    JetReadLimits limits_;
    QProcess process_;
    QDeadlineTimer deadline_;
    JetFrameReader frames_;
    // Total bytes taken from standard output, counted against limits_.outputBytes.
    qint64 output_ = 0;
    // At most kErrorBytes of standard error are kept for messages; errorBytes_ counts all of it.
    QByteArray errors_;
    qint64 errorBytes_ = 0;
    // The first reason the child was killed; later stop() calls keep it.
    Stopped stopped_ = Stopped::No;
};

db::Status JetReader::Child::start() {
    const QFileInfo program(limits_.program);
    if (!program.isFile() || !program.isExecutable()) {
        return jetFailure(
            path_, QStringLiteral("%1 reads the earlier program's files, but it is not in "
                                  "%2; install Quillmoor Vintrove again to bring it back")
                       .arg(kReadingProgram, QDir::toNativeSeparators(program.absolutePath())));
    }
    process_.setProgram(program.absoluteFilePath());
    process_.setArguments({path_});
    // Standard input is the null device, so the child can never wait on input.
    process_.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    const qint64 memory = limits_.memoryBytes;
    // The time limit is rounded up to whole seconds for RLIMIT_CPU, e.g. 1500 ms gives 2 s, and
    // limitChild adds one more.
    const qint64 seconds = std::chrono::ceil<std::chrono::seconds>(limits_.time).count();
    process_.setChildProcessModifier([memory, seconds] { limitChild(memory, seconds); });
#endif
    // Standard error is drained as it arrives, so a child filling that pipe neither blocks nor
    // writes without bound.
    QObject::connect(&process_, &QProcess::readyReadStandardError, &process_,
                     [this] { takeErrors(); });
    // The deadline starts before the process does, so start-up time counts against the same limit
    // as reading.
    deadline_ = QDeadlineTimer(limits_.time);
    process_.start(QIODevice::ReadOnly);
    // At least 1 ms is waited even when the deadline has already passed, so the call still gets a
    // positive timeout.
    if (!process_.waitForStarted(std::max(remainingMs(), 1))) {
        const QString why = process_.errorString();
        stop();
        waitUntilGone();
        return jetFailure(path_,
                          QStringLiteral("%1 could not be started: %2").arg(kReadingProgram, why));
    }
    return {};
}

JetFrameReader::Item JetReader::Child::next() {
    for (;;) {
        const JetFrameReader::Item item = frames_.next();
        // A complete item is returned as is. Once the child has been stopped, whatever the parser
        // holds is final, Incomplete included, and failure() explains it.
        if (item != JetFrameReader::Item::Incomplete || stopped_ != Stopped::No) return item;
        // A child that has ended with nothing left unread cannot complete the item, so Incomplete
        // is returned rather than waiting.
        if (over() && process_.bytesAvailable() == 0) return item;
        waitForEvent();
    }
}

// Waits, on the process's own events, for output, the child's end or the deadline.
void JetReader::Child::waitForEvent() {
    // bytesAvailable() and readAll() act on the current channel, so it is set to standard output
    // before either is used.
    process_.setReadChannel(QProcess::StandardOutput);
    if (process_.bytesAvailable() == 0 && !over()) {
        if (deadline_.hasExpired()) return stop(Stopped::Time);
        runEvents(Until::Output);
    }
    // Output is taken even when the wait ended by timeout, so bytes that arrived with the child's
    // end are not lost.
    takeOutput();
    // The deadline is checked again after the wait, since runEvents() returns on its timer with
    // nothing new.
    if (stopped_ == Stopped::No && !over() && process_.bytesAvailable() == 0 &&
        deadline_.hasExpired()) {
        stop(Stopped::Time);
    }
}

// Runs the process's events (no user input) until it writes or ends, or the deadline comes.
// Without an application object there is no event loop to run: Qt's blocking waits, which
// wait on the same events, stand in.
void JetReader::Child::runEvents(Until until) {
    if (!QCoreApplication::instance()) {
        if (until == Until::Output) {
            process_.waitForReadyRead(remainingMs());
        } else {
            process_.waitForFinished(remainingMs());
        }
        return;
    }
    // A local loop runs until a connected signal or the timer quits it. finished and errorOccurred
    // also end a wait for output, so a child that dies silently does not hold the wait until the
    // deadline.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (until == Until::Output) {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    }
    QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(remainingMs());
    // User input is excluded, so no interface event is handled in the middle of a read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void JetReader::Child::takeOutput() {
    process_.setReadChannel(QProcess::StandardOutput);
    const QByteArray bytes = process_.readAll();
    output_ += bytes.size();
    // The check comes before the append, so the chunk that crosses the limit is never parsed.
    if (output_ > limits_.outputBytes) return stop(Stopped::Output);
    frames_.append(bytes);
}

void JetReader::Child::takeErrors() {
    const QByteArray bytes = process_.readAllStandardError();
    errorBytes_ += bytes.size();
    // Only the room left up to kErrorBytes is kept: with 16000 bytes kept and a 1000-byte chunk,
    // 384 bytes are added.
    if (errors_.size() < kErrorBytes) errors_ += bytes.left(kErrorBytes - errors_.size());
    // Going over the cap stops the child only if nothing stopped it first, keeping the earlier
    // reason.
    if (errorBytes_ > kErrorBytes && stopped_ == Stopped::No) stop(Stopped::Errors);
}

// Kills the child; waitUntilGone() then collects it.
void JetReader::Child::stop(Stopped why) {
    if (stopped_ == Stopped::No) stopped_ = why;
    if (!over()) process_.kill();
}

void JetReader::Child::waitUntilGone() {
    if (!over()) process_.waitForFinished(kKilledWaitMs);
}

db::Status JetReader::Child::finish() {
    if (!over()) {
        // The child has the rest of the deadline to exit on its own. If it has not exited by then,
        // it is killed and the failure is reported as the time limit.
        runEvents(Until::Finished);
        if (!over()) stop(Stopped::Time);
        waitUntilGone();
    }
    // Both streams are drained once more after the exit. Late standard error still counts as a
    // complaint, and late output still passes the output limit and the parser.
    takeErrors();
    takeOutput();
    // The parser must stand at End now; anything else, such as bytes after the end, is explained
    // by failure().
    if (frames_.next() != JetFrameReader::Item::End) return failure(frames_.next());
    if (stopped_ != Stopped::No || process_.exitStatus() != QProcess::NormalExit ||
        process_.exitCode() != 0) {
        return jetFailure(path_, whyChildEnded());
    }
    // Any byte at all on standard error fails an otherwise clean run.
    if (!errors_.isEmpty()) {
        return jetFailure(path_, damaged(QStringLiteral("libmdb complained of its pages%1")
                                             .arg(inParentheses(childsOwnLines(errors_)))));
    }
    return {};
}

db::Error JetReader::Child::failure(JetFrameReader::Item item) {
    // A refusal is the child's own stated reason. The child is not killed here; the destructor
    // reaps it.
    if (item == JetFrameReader::Item::Refusal) return jetFailure(path_, frames_.refusal());
    stop();
    waitUntilGone();
    takeErrors();
    // Broken output is blamed on what was read only when this side did not kill the child. Output
    // cut short by a kill is explained by the kill's reason instead.
    if (item == JetFrameReader::Item::Broken && stopped_ == Stopped::No) {
        return jetFailure(
            path_,
            damaged(
                QStringLiteral("what was read of it makes no sense (%1)").arg(frames_.broken())));
    }
    return jetFailure(path_, whyChildEnded());
}

QString JetReader::Child::whyChildEnded() const {
    const QString saying = inParentheses(childsOwnLines(errors_));
    switch (stopped_) {
        case Stopped::Time:
            return damaged(QStringLiteral("reading it took too long (more than %1 seconds)")
                               .arg(std::chrono::ceil<std::chrono::seconds>(limits_.time).count()));
        case Stopped::Output:
            return damaged(QStringLiteral("reading it gave more than %1 MB")
                               .arg(limits_.outputBytes / kMegabyte));
        case Stopped::Errors:
            return damaged(
                QStringLiteral("libmdb complained of its pages without end%1").arg(saying));
        case Stopped::No:
            break;
    }
    // Out of memory is recognised either by the child's own exit code or by allocation-failure
    // text on standard error.
    const bool outOfMemory = (process_.exitStatus() == QProcess::NormalExit &&
                              process_.exitCode() == kJetReadOutOfMemory) ||
                             errors_.contains("failed to allocate") ||
                             errors_.contains("bad_alloc");
    if (outOfMemory) {
        return damaged(QStringLiteral("reading it needed too much memory (more than %1 MB)")
                           .arg(limits_.memoryBytes / kMegabyte));
    }
    // Reported without the damaged-file wording, since the program, not the file, failed.
    if (process_.error() == QProcess::FailedToStart) {
        return QStringLiteral("%1 could not be started: %2")
            .arg(kReadingProgram, process_.errorString());
    }
    if (process_.exitStatus() == QProcess::CrashExit) {
        return damaged(QStringLiteral("reading it crashed%1").arg(saying));
    }
    if (process_.exitCode() != 0) {
        return damaged(QStringLiteral("reading it failed with status %1%2")
                           .arg(process_.exitCode())
                           .arg(saying));
    }
    return damaged(QStringLiteral("its reading broke off%1").arg(saying));
}

JetReader::JetReader(std::unique_ptr<Child> child) : child_(std::move(child)) {}
JetReader::~JetReader() = default;

db::Result<std::unique_ptr<JetReader>> JetReader::open(const QString& path) {
    // Limits come from the file's size on disk; a path with no file has size 0 and gets the base
    // limits.
    auto child = std::make_unique<Child>(path, limitsFor(QFileInfo(path).size()));
    if (db::Status status = child->start(); status.failed()) return status.error();
    const JetFrameReader::Item item = child->next();
    // Anything but a start, including the child's refusal, fails the open with failure()'s
    // message.
    if (item != JetFrameReader::Item::Start) return child->failure(item);
    std::unique_ptr<JetReader> reader(new JetReader(std::move(child)));
    reader->columns_ = reader->child_->frames().columns();
    reader->listedRows_ = reader->child_->frames().listedRows();
    return reader;
}

db::Status JetReader::readRows(const std::function<bool(const JetRowValues&)>& row) {
    for (;;) {
        const JetFrameReader::Item item = child_->next();
        if (item == JetFrameReader::Item::End) break;
        if (item != JetFrameReader::Item::Row) return child_->failure(item);
        // A refused row ends reading as success without finish() and without the count check; the
        // child is killed when the reader is destroyed.
        if (!row(child_->frames().row())) return {};
    }
    if (db::Status status = child_->finish(); status.failed()) return status;
    // Fewer rows than listed fails even after a clean end; e.g. a table listing 120 rows with 118
    // read is refused.
    if (child_->frames().rowsRead() < listedRows_) {
        return jetFailure(child_->path(),
                          QStringLiteral("it lists %1 but only %2 could be read: the "
                                         "file is damaged or cut short")
                              .arg(data::bottleCount(listedRows_))
                              .arg(child_->frames().rowsRead()));
    }
    return {};
}

}  // namespace vt::exchange
