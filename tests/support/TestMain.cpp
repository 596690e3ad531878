/*
 * Entry point for the core test program, running its tests on QCoreApplication.
 */
#include "support/TestMain.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    return vt::test::runTests<QCoreApplication>(argc, argv);
}
