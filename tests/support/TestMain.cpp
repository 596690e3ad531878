#include <gtest/gtest.h>

#include <QApplication>

// One main for every test program: a QApplication, so that widget tests can make windows,
// on the offscreen platform unless the caller chose another.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("VINTROVE_PROGRAM_DIR")) {
        qputenv("VINTROVE_PROGRAM_DIR", VINTROVE_BUILT_PROGRAM_DIR);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
