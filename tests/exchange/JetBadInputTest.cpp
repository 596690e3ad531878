// Files that cannot be converted are refused with a reason, and nothing in the folder
// changes: not the file, not its name, no file left beside it.

#include <QRandomGenerator>

#include "DamagedJet.h"
#include "JetExchangeFixture.h"
#include "exchange/JetCellar.h"
#include "exchange/JetImport.h"

namespace vt::test {
namespace {

QByteArray sampleBytes(jf::JetVersion version,
                       const std::function<void(jf::JetDatabase&)>& change) {
    jf::JetDatabase database = jf::sampleJetCellar(version);
    if (change) change(database);
    TempFolder scratch;
    const QString path = scratch.filePath("x.mdb");
    EXPECT_FALSE(jf::writeJetDatabase(path, database));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray garbageAfterFirstPage(QByteArray bytes) {
    QRandomGenerator random(7);
    for (qsizetype i = 2048; i < bytes.size(); ++i) bytes[i] = char(random.bounded(256));
    return bytes;
}

QByteArray asAccessDatabase2007(QByteArray bytes) {
    bytes.replace(4, 15, "Standard ACE DB");
    bytes[0x14] = 0x02;
    return bytes;
}

TEST_F(JetExchangeTest, BadFilesAreRefusedAndChangeNothing) {
    const auto jet3 = jf::JetVersion::Jet3;
    const auto jet4 = jf::JetVersion::Jet4;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const QByteArray sample = sampleBytes(jet4, {});
    const Case cases[] = {
        {"cut in the middle of a page", sample.left(sample.size() - 100), "it was cut short"},
        {"cut at a page's end", sample.left(sample.size() - 3 * 4096), "cannot be converted"},
        {"no table of bottles",
         sampleBytes(jet4, [](jf::JetDatabase& d) { d.tables[0].name = "bottles"; }),
         "it holds no table of bottles (cabernet)"},
        {"garbage pages", garbageAfterFirstPage(sampleBytes(jet3, {})), "cannot be converted"},
        {"encoded pages", sampleBytes(jet4, [](jf::JetDatabase& d) { d.pageKey = 0x5eed; }),
         "it is encrypted"},
        {"Jet 3 password", sampleBytes(jet3, [](jf::JetDatabase& d) { d.password = "cork"; }),
         "it is protected by a password"},
        {"Jet 4 password", sampleBytes(jet4, [](jf::JetDatabase& d) { d.password = "cork"; }),
         "it is protected by a password"},
        {"Access 2007 file", asAccessDatabase2007(sample), "Access 2007 or later"},
        {"only the first page", sample.left(4096), "it was cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(folder.write("Wine.mdb", c.bytes));
        const QString message = refusedConversion();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    }
}

// Files that once crashed libmdb, sent it into a loop without end or made up bottles: each is
// refused whole, within the limits, by the conversion and the import alike.
TEST_F(JetExchangeTest, DamagedFilesAreRefusedWhole) {
    exchange::JetReadLimits limits = builtJetReadLimits();
    limits.time = std::chrono::seconds(30);  // a bound for a read that must end, not a measure
    limits.memoryBytes = 256 << 20;
    const JetReadLimitsInUse inUse(limits);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"the catalog's usage map on a row that is not there (a crash)",
         jf::jetCatalogWithItsUsageMapMissing(), "the definition of its list of tables is damaged"},
        {"a table definition of 255 columns on one page (an endless loop)",
         jf::jetTableOfTooManyColumns(), "the definition of its table of bottles is damaged"},
        {"a data page that says it holds 0xffff rows", jf::jetPageWithTooManyRows(),
         "says it holds 65535 bottles where it cannot"},
        {"a table definition of one column", jf::jetTableOfOneColumn(), "damaged"},
        {"a row moved on its page", jf::jetRowMoved(), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        ASSERT_TRUE(folder.write("Wine.mdb", c.bytes));
        const QString message = refusedConversion();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        const db::Result<exchange::JetBottles> imported =
            exchange::readJetBottles(folder.filePath("Wine.mdb"));
        ASSERT_FALSE(imported.ok());
        EXPECT_TRUE(imported.error().message.contains(c.reason))
            << imported.error().message.toStdString();
    }
}

// The child that reads the file, in each way it can fail, stands in as a small script.
class JetChildTest : public JetExchangeTest {
protected:
    // A child program that runs `body` as a shell script, a file of its own.
    exchange::JetReadLimits scriptedChild(const QByteArray& body) {
        const QString name = QString("child-%1").arg(++children);
        const QString path = scripts.filePath(name);
        EXPECT_TRUE(scripts.write(name, "#!/bin/sh\n" + body + "\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        exchange::JetReadLimits limits;
        limits.program = path;
        return limits;
    }

    QString refusalWith(const exchange::JetReadLimits& limits) {
        const JetReadLimitsInUse inUse(limits);
        return refusedConversion();
    }

    void SetUp() override {
        writeJet("Wine.mdb", jf::sampleJetCellar(jf::JetVersion::Jet4));
        // What a sound file gives, written by the code the child runs.
        frames = exchange::jetFrameStart({{"Winery", exchange::JetKind::Text}}, 1);
        exchange::JetValue winery;
        winery.null = false;
        winery.text = "Acacia";
        frames += exchange::jetFrameRow({{"Winery", exchange::JetKind::Text}}, {winery});
        frames += exchange::jetFrameEnd(1);
        ASSERT_TRUE(scripts.write("frames", frames));
    }

    TempFolder scripts;
    QByteArray frames;
    int children = 0;
};

TEST_F(JetChildTest, AChildThatFailsMakesTheFileDamaged) {
    const QByteArray cat = "cat '" + scripts.filePath("frames").toUtf8() + "'";
    // A sound stream that lists one bottle and ends without it.
    ASSERT_TRUE(
        scripts.write("short", exchange::jetFrameStart({{"Winery", exchange::JetKind::Text}}, 1) +
                                   exchange::jetFrameEnd(0)));
    exchange::JetReadLimits slow = scriptedChild("exec sleep 600");
    slow.time = std::chrono::milliseconds(200);
    struct Case {
        const char* what;
        exchange::JetReadLimits limits;
        const char* says;
    };
    const Case cases[] = {
        {"killed for time", slow, "the file is damaged: reading it took too long"},
        {"crashed",
         scriptedChild("echo 'mdb_read_table: Unable to find page row 5' >&2; kill -SEGV $$"),
         "the file is damaged: reading it crashed."},
        {"out of memory", scriptedChild("exit 3"),
         "the file is damaged: reading it needed too much memory"},
        {"garbled", scriptedChild("printf 'VINTROVE-JET 1\\nZ'"),
         "the file is damaged: what was read of it makes no sense"},
        {"cut off", scriptedChild("head -c 30 '" + scripts.filePath("frames").toUtf8() + "'"),
         "the file is damaged: its reading broke off"},
        {"libmdb complained", scriptedChild(cat + "; echo 'offset 73728 is beyond EOF' >&2"),
         "the file is damaged: libmdb complained of its pages."},
        {"libmdb complained without end", scriptedChild("yes 'warning: Invalid page buffer' >&2"),
         "libmdb complained of its pages without end."},
        {"said why itself",
         scriptedChild("echo 'vintrove-jet-read: no room to map it' >&2; exit 4"),
         "the file is damaged: reading it failed with status 4 (no room to map it)."},
        {"bytes after the end", scriptedChild(cat + "; printf 'R'"),
         "makes no sense (bytes after its end)"},
        {"fewer bottles than listed",
         scriptedChild("cat '" + scripts.filePath("short").toUtf8() + "'"),
         "it lists 1 bottle but only 0 could be read"},
        {"not there", exchange::JetReadLimits{scripts.filePath("gone/vintrove-jet-read")},
         "vintrove-jet-read reads the earlier program's files, but it is not in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = refusalWith(c.limits);
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
        // libmdb's own lines show only that the file is damaged: they are never passed on.
        for (const char* libmdbSaid : {"beyond EOF", "Unable to find page row", "warning:"}) {
            EXPECT_FALSE(message.contains(libmdbSaid)) << message.toStdString();
        }
    }
    // The script's own sound stream converts, so the refusals above are the failures'.
    const JetReadLimitsInUse sound(scriptedChild(cat));
    EXPECT_TRUE(
        exchange::ConvertJetCellar(data::CellarFiles::resolve(folder.path()), "Wine-jet-kept.mdb")
            .converted);
}

TEST_F(JetChildTest, TheRealChildStoppedAtItsMemoryLimit) {
    exchange::JetReadLimits limits = builtJetReadLimits();
    limits.memoryBytes = 4 << 20;  // less than the buffers of one row's columns
    const QString message = refusalWith(limits);
    EXPECT_TRUE(
        message.contains("the file is damaged: reading it needed too much memory (more "
                         "than 4 MB)"))
        << message.toStdString();
}

TEST_F(JetExchangeTest, AFileWithoutTheJetSignatureIsNotTakenForOne) {
    ASSERT_TRUE(folder.write("Wine.mdb", "Standard Jet DB, says the name, and nothing else"));
    EXPECT_FALSE(exchange::cellarIsJet(data::CellarFiles::resolve(folder.path())));
    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(data::CellarFiles::resolve(folder.path()), "kept.mdb");
    EXPECT_FALSE(outcome.converted);
    EXPECT_TRUE(outcome.message.contains("is not a cellar of the earlier cellar program"));
}

}  // namespace
}  // namespace vt::test
