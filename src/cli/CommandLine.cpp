#include <cstdio>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"

void vt::cli::quietQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int vt::cli::refuse(const QString& message) {
    std::fprintf(stderr, "vintrove-cli: %s\n", message.toLocal8Bit().constData());
    return kRefused;
}
