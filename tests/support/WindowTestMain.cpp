/*
 * Entry point for the window test program, running its tests on QApplication.
 */
#include <QApplication>

#include "support/TestMain.h"

int main(int argc, char** argv) {
    return vt::test::runTests<QApplication>(argc, argv);
}
