// Entry point of the window tests: one QApplication for all tests of the executable. The
// QApplication sets the process's locale from the environment, as it does in the program.
#include "comma_locale.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (!test_locale::commaLocaleReady())
        return 1;
    if (test_locale::commaLocaleWanted() && QLocale::system().decimalPoint() != QStringLiteral(",")) {
        std::fprintf(stderr, "This run tests the program in a comma locale, but Qt's system locale (%s) has "
                             "no decimal comma.\n",
                     qPrintable(QLocale::system().name()));
        return 1;
    }
    return RUN_ALL_TESTS();
}
