// vintrove-cli hands report and chart on to vintrove-cli-draw, the one of the two programs
// that loads Qt's GUI libraries.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ImportCommand.h"

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace vt::cli {
namespace {

#ifdef Q_OS_WIN
const QString kDrawingProgram = QStringLiteral("vintrove-cli-draw.exe");
#else
const QString kDrawingProgram = QStringLiteral("vintrove-cli-draw");
#endif

// Always beside vintrove-cli, in a build, a portable copy and an installed program alike,
// so that it finds the program's shared files the way vintrove-cli does.
QString findDrawingProgram(const QString& ownFolder) {
    const QFileInfo info(QDir(ownFolder).filePath(kDrawingProgram));
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    return {};
}

#ifdef Q_OS_UNIX
// The drawing program takes this process's place: its output, its exit status and the
// signals a script sends reach the caller exactly as if vintrove-cli had drawn.
int handOn(const QString& program, char* argv[]) {
    const QByteArray path = QFile::encodeName(program);
    argv[0] = const_cast<char*>(path.constData());
    execv(path.constData(), argv);
    return refuse(QStringLiteral("%1 could not be started: %2")
                      .arg(program, QString::fromLocal8Bit(std::strerror(errno))));
}
#else
int handOn(const QString& program, char* argv[]) {
    QStringList arguments;
    for (int i = 1; argv[i]; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QProcess drawing;
    drawing.setProcessChannelMode(QProcess::ForwardedChannels);
    drawing.setInputChannelMode(QProcess::ForwardedInputChannel);
    drawing.start(program, arguments);
    if (!drawing.waitForStarted(-1)) {
        return refuse(
            QStringLiteral("%1 could not be started: %2").arg(program, drawing.errorString()));
    }
    drawing.waitForFinished(-1);
    return drawing.exitStatus() == QProcess::NormalExit ? drawing.exitCode() : kRefused;
}
#endif

int handOnFrom(const QString& ownFolder, char* argv[]) {
    const QString program = findDrawingProgram(ownFolder);
    if (program.isEmpty()) {
        return refuse(QStringLiteral("%1 draws reports and charts, but it is not in %2; install "
                                     "Quillmoor Vintrove again to bring it back")
                          .arg(kDrawingProgram, QDir::toNativeSeparators(ownFolder)));
    }
    return handOn(program, argv);
}

}  // namespace

bool isDrawingCommand(const QString& command) {
    return command == QLatin1String("report") || command == QLatin1String("chart");
}

int runDrawingProgram(int argc, char* argv[]) {
    QString ownFolder;
    {
        const QCoreApplication application(argc, argv);
        ownFolder = QCoreApplication::applicationDirPath();
    }
    return handOnFrom(ownFolder, argv);
}

int handImportOnToDrawingProgram() {
    std::vector<QByteArray> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(QFile::encodeName(argument));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return handOnFrom(QCoreApplication::applicationDirPath(), argv.data());
}

}  // namespace vt::cli
