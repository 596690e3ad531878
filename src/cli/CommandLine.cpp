#include <cstdio>

#include "cli/Commands.h"

QString vt::cli::exactFolder(const QString& folder) {
    QString exact = folder;
    if (exact != exact.trimmed() && !exact.trimmed().isEmpty()) {
        if (exact.back().isSpace()) exact += QLatin1Char('/');
        if (exact.front().isSpace()) exact = QStringLiteral("./") + exact;
    }
    return exact;
}

void vt::cli::quietQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int vt::cli::refuse(const QString& message) {
    std::fprintf(stderr, "vintrove-cli: %s\n", message.toLocal8Bit().constData());
    return 2;
}
