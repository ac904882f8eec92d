#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for every dialog test. Offscreen unless the caller chose a platform, so the tests
// (and their discovery at build time) run without a display.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
