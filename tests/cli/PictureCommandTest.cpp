/*
 * Tests the picture command of vintrove-cli end to end, each test against a fresh temporary
 * folder. SetUp writes a cellar there holding the bottles given by test::sixBottlesOfBeaulieu(1).
 * The tests below find bottle 1 there and no bottle 2. picture() runs the command on that folder,
 * and storedCount() then opens the same cellar read-only to see what the command left behind. Each
 * test reads the exit status and the words on standard output or error, then checks the stored
 * pictures or the files on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "RunCli.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// A label of 16 by 12 pixels, as a camera or a scanner would give it.
const QByteArray kLabelPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00"
    "\x0c\x08\x02\x00\x00\x00\xe4\x85\xaa\xd6\x00\x00\x00\x09\x70\x48\x59\x73\x00\x00\x0e\xc4\x00"
    "\x00\x0e\xc4\x01\x95\x2b\x0e\x1b\x00\x00\x00\x24\x49\x44\x41\x54\x28\x91\x63\x6c\x60\xc0\x0e"
    "\xea\xff\xff\xc7\x2a\xce\x84\x43\x3d\x4e\x30\x1c\x34\x30\xfe\xc7\x11\x1a\x54\xb3\x61\x38\x68"
    "\x00\x00\x21\x4a\x06\x11\x46\xe4\xab\x2d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    114);

class PictureCommandTest : public ::testing::Test {
public:
    void SetUp() override {
        test::makeCellarWithBottles(cellar(), {test::sixBottlesOfBeaulieu(1)});
    }

    // The path of the cellar file itself; the command is given the folder that holds it.
    QString cellar() const { return folder.filePath(data::kDatabaseFile); }
    // A failed open or a short write is only recorded as a test failure; the path is returned
    // anyway, so the test goes on and fails later where it uses the file.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    // For example {"1", "--list"} runs "picture <folder> 1 --list" with runCli's default working
    // folder and wait.
    Outcome picture(const QStringList& arguments) {
        return runCli(QStringList{"picture", folder.path()} + arguments);
    }
    // Counts the pictures of bottle 1 only. Opening read-only means counting never changes the
    // cellar, and value_or({}) counts a listing that fails as zero pictures.
    std::size_t storedCount() const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellar(), db::Database::OpenMode::ExistingReadOnly));
        return data::listPictures(db, 1).value_or({}).size();
    }

    test::TempFolder folder;
};

// Both adds use the same file, so the two stored pictures differ only in kind; the first, given no
// --kind, is listed as front.
TEST_F(PictureCommandTest, AddedPicturesListAndExportAsTheFilesOwnBytes) {
    const QString label = writeFile("label.png", kLabelPng);
    Outcome added = picture({"1", "--add", label});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, "Added picture 1 of bottle 1 (16 by 12 pixels).\n");
    added = picture({"1", "--add", label, "--kind", "back"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();

    const Outcome listed = picture({"1", "--list"});
    EXPECT_EQ(listed.exitCode, 0);
    // 114 is the length of kLabelPng, so the stored bytes count the same as the file's.
    EXPECT_EQ(
        listed.out,
        "Picture,Kind,Format,Width,Height,Bytes\n1,front,png,16,12,114\n2,back,png,16,12,114\n");

    const QString out = folder.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const Outcome exported = picture({"1", "--export", out});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // Exported names join the bottle, the picture number and its kind, and the bytes must come
    // back exactly as added.
    for (const QString name : {"1-1-front.png", "1-2-back.png"}) {
        QFile file(QDir(out).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), kLabelPng);
    }

    const Outcome removed = picture({"1", "--remove", "1"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    // Removing picture 1 leaves only the back picture.
    EXPECT_EQ(storedCount(), 1u);
}

TEST_F(PictureCommandTest, RefusesWithStatusTwoAndChangesNothing) {
    const QString label = writeFile("label.png", kLabelPng);
    const QString text = writeFile("notes.txt", "a good year\n");
    // The first 60 bytes of a good label: a file that starts as a picture but is cut short.
    const QString cut = writeFile("cut.png", kLabelPng.left(60));
    const struct {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{"1", "--add", text}, "not a picture"},
        {{"1", "--add", cut}, "cannot be read"},
        {{"1", "--add", folder.filePath("none.png")}, "none.png"},
        {{"2", "--add", label}, "there is no bottle 2"},
        {{"1", "--add", label, "--kind", "side"}, "unknown kind side"},
        {{"1", "--remove", "3"}, "bottle 1 has no picture 3"},
        {{"1", "--export", folder.filePath("missing")}, "does not exist"},
        {{"x", "--list"}, "x is not the ID of a bottle"},
        {{"1", "--frame"}, "give one action"},
    };
    // storedCount() is checked after every case, so any case that stored a picture fails here and
    // in every later case.
    for (const auto& [arguments, says] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome refused = picture(arguments);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.err.contains(says)) << refused.err.toStdString();
        EXPECT_EQ(storedCount(), 0u);
    }
}

// The FIFO takes the name export would give picture 1, so export must refuse it with status 2
// instead of writing into it or replacing it.
TEST_F(PictureCommandTest, ExportLeavesANameTakenByAPipeAlone) {
    ASSERT_EQ(picture({"1", "--add", writeFile("label.png", kLabelPng)}).exitCode, 0);
    const QString out = folder.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString pipe = QDir(out).filePath("1-1-front.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Outcome exported = picture({"1", "--export", out});
    EXPECT_EQ(exported.exitCode, 2);
    EXPECT_TRUE(exported.err.contains("not a regular file")) << exported.err.toStdString();
    // stat reads the file type bits of the name, and S_ISFIFO shows the pipe is still there and
    // still a pipe.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
}  // namespace vt::cli
