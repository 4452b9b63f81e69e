#include <QCoreApplication>

#include <gtest/gtest.h>

// The tests run the program through QProcess, which wants an application.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
