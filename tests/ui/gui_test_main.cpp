// GoogleTest with a widget application around it, for the GUI tests.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("NoteBatch"));
    return RUN_ALL_TESTS();
}
