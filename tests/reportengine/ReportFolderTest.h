#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "data/Cellar.h"
#include "support/CellarWithBottles.h"
#include "support/TempFolder.h"

namespace vt::reportengine {

// A program folder with the report files of the build and a cellar made for each test.
class ReportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
        for (const QString& name : program.entryList({QStringLiteral("*.rpt")})) {
            ASSERT_TRUE(QFile::copy(program.filePath(name), folder.filePath(name)));
        }
    }

    void makeCellar(const std::vector<test::Bottle>& bottles) {
        test::makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
    }

    test::TempFolder folder;
};

}  // namespace vt::reportengine
