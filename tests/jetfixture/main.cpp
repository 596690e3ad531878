// jet-fixture IN.csv OUT.mdb --jet 3|4: makes a cellar of the earlier cellar program (a Jet
// database with the table cabernet and its stored queries) from a CSV file of the cellar's
// export columns, so that a tester can try the conversion on any bottles. A test tool,
// kept out of the program folder and the package.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "JetFixture.h"

namespace jf = vt::jetfixture;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 4 || arguments[2] != QLatin1String("--jet") ||
        (arguments[3] != QLatin1String("3") && arguments[3] != QLatin1String("4"))) {
        std::fputs("usage: jet-fixture IN.csv OUT.mdb --jet 3|4\n", stderr);
        return 2;
    }
    jf::JetDatabase database;
    database.version =
        arguments[3] == QLatin1String("3") ? jf::JetVersion::Jet3 : jf::JetVersion::Jet4;
    database.queries = jf::cellarJetQueries();
    jf::JetTable table;
    if (std::optional<QString> failure = jf::readCellarCsv(arguments[0], table)) {
        std::fprintf(stderr, "jet-fixture: %s\n", failure->toLocal8Bit().constData());
        return 1;
    }
    database.tables << table;
    if (std::optional<QString> failure = jf::writeJetDatabase(arguments[1], database)) {
        std::fprintf(stderr, "jet-fixture: %s\n", failure->toLocal8Bit().constData());
        return 1;
    }
    std::printf("Wrote %s with %lld bottles.\n", arguments[1].toLocal8Bit().constData(),
                static_cast<long long>(table.rows.size()));
    return 0;
}
