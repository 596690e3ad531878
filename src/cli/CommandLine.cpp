/*
 * Every refusal here writes to standard error and returns kRefused; the two-argument
 * refuseWithUsage prints the prefixed reason line first, then the usage text. Qt's messages are
 * dropped unseen.
 */
#include <cstdio>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"

void vt::cli::quietQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int vt::cli::refuse(const QString& message) {
    std::fprintf(stderr, "vintrove-cli: %s\n", message.toLocal8Bit().constData());
    return kRefused;
}

int vt::cli::refuseWithUsage(const char* usage) {
    std::fputs(usage, stderr);
    return kRefused;
}

int vt::cli::refuseWithUsage(const QString& message, const char* usage) {
    refuse(message);
    return refuseWithUsage(usage);
}
