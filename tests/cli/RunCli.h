#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vt::cli {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs vintrove-cli as a user would from a shell, in the given working folder (else the
// test's own); a run that does not end within `wait` milliseconds fails the test and is
// ended.
inline Outcome runCli(const QStringList& arguments, const QString& workingFolder = {},
                      int wait = 60000) {
    const QString program = qEnvironmentVariable("VINTROVE_PROGRAM_DIR") + "/vintrove-cli";
    QProcess process;
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForFinished(wait)) {
        ADD_FAILURE() << "vintrove-cli did not run: " << program.toStdString();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace vt::cli
