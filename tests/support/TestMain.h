#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace vt::test {

// The main of every test program, on the application object its tests need: the core tests
// run on a QCoreApplication, so a widget they reach by mistake fails at once; the window
// tests on a QApplication, on the offscreen platform unless the caller chose another.
template <class Application>
int runTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("VINTROVE_PROGRAM_DIR")) {
        qputenv("VINTROVE_PROGRAM_DIR", VINTROVE_BUILT_PROGRAM_DIR);
    }
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace vt::test
