#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The print preview and the viewer's tests need a widget application; the
// programs the tests start inherit the offscreen platform.
int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
