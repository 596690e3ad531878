// Every command takes FOLDER exactly as given: a folder whose name begins or ends with a
// blank or a line break, or begins with a dash, is that folder, never the one of the
// trimmed name beside it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "JetFixture.h"
#include "RunCli.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// The names have a trailing blank, a leading blank, a trailing line break, a leading tab and a
// leading dash. The first four trim to A, so each gets an A decoy beside it. -x trims to itself
// and only tests that a folder starting with a dash is not taken as an option.
const QStringList kOddNames = {"A ", " A", "A\n", "\tA", "-x"};

// A working folder with the oddly named folder and, where the name trimmed is another
// name, a folder of that name beside it whose Wine.mdb is no cellar at all.
class OddFolder {
public:
    // Creates the folder under a fresh temporary root. When trimming changes the name, it also
    // creates the trimmed folder holding a Wine.mdb of fixed bytes that no command may open or
    // change.
    explicit OddFolder(const QString& name) : name_(name) {
        EXPECT_TRUE(QDir(root_.path()).mkdir(name));
        if (name.trimmed() != name) {
            EXPECT_TRUE(QDir(root_.path()).mkdir(name.trimmed()));
            EXPECT_TRUE(root_.write(name.trimmed() + "/Wine.mdb", decoyBytes()));
        }
    }
    static QByteArray decoyBytes() { return "not a cellar, and never to be touched"; }
    const QString& name() const { return name_; }
    QString root() const { return root_.path(); }
    QString file(const QString& fileName) const { return root_.filePath(name_ + "/" + fileName); }
    // Does nothing when there is no decoy. Otherwise the decoy's bytes must be unchanged and its
    // folder must still hold just that one file, so no journal, backup or new cellar was written
    // beside it.
    void expectDecoyUntouched() const {
        if (name_.trimmed() == name_) return;
        QFile decoy(root_.filePath(name_.trimmed() + "/Wine.mdb"));
        ASSERT_TRUE(decoy.open(QIODevice::ReadOnly));
        EXPECT_EQ(decoy.readAll(), decoyBytes());
        EXPECT_EQ(QDir(root_.filePath(name_.trimmed())).entryList(QDir::Files).size(), 1);
    }
    // Counts the cabernet rows in read-only mode. It gives -1 when the file will not open, the
    // count cannot be prepared, or no row comes back.
    qint64 bottles() const {
        db::Database db;
        if (db.open(file("Wine.mdb"), db::Database::OpenMode::ExistingReadOnly).failed()) return -1;
        auto count = db.prepare("SELECT count(*) FROM cabernet");
        return count.ok() && count.value().step().value() ? count.value().int64(0) : -1;
    }

private:
    test::TempFolder root_;
    QString name_;
};

struct CommandCase {
    const char* what;
    QStringList arguments;  // "F" stands for the folder, "ROOT/" for the working folder
    QString says;           // a text the standard output holds
    // An optional further check on the folder after the command; it is empty for commands judged
    // only by status and output.
    std::function<void(const OddFolder&)> after;
};

TEST(FolderArgumentTest, EveryCommandUsesTheFolderExactlyAsGiven) {
    // The one bottle has Stock 2, but bottles() counts rows, so import's one CSV row makes 2 and
    // compact and repair must leave 1. An empty says text is contained in any output.
    const std::vector<CommandCase> cases = {
        {"query", {"query", "F", "SELECT * FROM cabernet"}, "Exact Cellars", {}},
        {"find", {"find", "F", "--winery", "Exact"}, "Exact Cellars", {}},
        {"export", {"export", "F"}, "Exact Cellars", {}},
        {"import",
         {"import", "F", "ROOT/in.csv"},
         "Added 1 bottle.",
         [](const OddFolder& f) { EXPECT_EQ(f.bottles(), 2); }},
        {"chart", {"chart", "F", "types", "--table"}, "Exact Type", {}},
        {"report", {"report", "F", "winewinery.rpt", "--text"}, "Exact Cellars", {}},
        {"check", {"check", "F"}, "", {}},
        {"compact", {"compact", "F"}, "", [](const OddFolder& f) { EXPECT_EQ(f.bottles(), 1); }},
        {"repair", {"repair", "F"}, "", [](const OddFolder& f) { EXPECT_EQ(f.bottles(), 1); }},
        {"backup",
         {"backup", "F"},
         "",
         [](const OddFolder& f) { EXPECT_TRUE(QFile::exists(f.file("winebak.mdb"))); }},
        {"restore", {"restore", "F", "--from", "ROOT/kept.mdb"}, "", {}},
    };
    for (const QString& name : kOddNames) {
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(QString("%1 on \"%2\"").arg(c.what, name).toStdString());
            // A new OddFolder per command gives each run its own temporary root, so no case sees
            // another case's files.
            const OddFolder folder(name);
            test::makeCellarWithBottles(
                folder.file("Wine.mdb"),
                {{{"Winery", "Exact Cellars"}, {"Type", "Exact Type"}, {"Stock", 2}}});
            // kept.mdb at the root is the file restore reads from.
            ASSERT_TRUE(QFile::copy(folder.file("Wine.mdb"), folder.root() + "/kept.mdb"));
            QFile csv(folder.root() + "/in.csv");
            ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
            csv.write("Winery,Type\r\nImported,Merlot\r\n");
            csv.close();

            QStringList arguments = c.arguments;
            // Index 1 holds the F placeholder in every case and is replaced by the raw odd name.
            // The run's working folder is the root, so that name is taken relative to it.
            arguments.replaceInStrings("ROOT/", folder.root() + "/");
            arguments.replace(1, name);
            const Outcome outcome = runCli(arguments, folder.root());
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            EXPECT_TRUE(outcome.out.contains(c.says)) << outcome.out.toStdString();
            if (c.after) c.after(folder);
            folder.expectDecoyUntouched();
        }
    }
}

TEST(FolderArgumentTest, SampleAndConvertMakeTheCellarInTheFolderAsGiven) {
    for (const QString& name : kOddNames) {
        SCOPED_TRACE(QString("\"%1\"").arg(name).toStdString());
        {
            const OddFolder folder(name);
            // sample gets a folder with no cellar yet and must create a cellar of three bottles
            // inside it.
            const Outcome outcome = runCli({"sample", name, "3"}, folder.root());
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            EXPECT_EQ(folder.bottles(), 3);
            folder.expectDecoyUntouched();
        }
        {
            const OddFolder folder(name);
            namespace jf = jetfixture;
            // A true result here counts as a failure to write the Jet file. convert must then turn
            // that file into a cellar of four bottles in the same folder.
            ASSERT_FALSE(jf::writeJetDatabase(folder.file("Wine.mdb"),
                                              jf::sampleJetCellar(jf::JetVersion::Jet4)));
            const Outcome outcome = runCli({"convert", name}, folder.root());
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            EXPECT_EQ(folder.bottles(), 4);
            folder.expectDecoyUntouched();
        }
    }
}

}  // namespace
}  // namespace vt::cli
