// Entry point of the window tests: one QApplication for all tests of the executable. The
// QApplication sets the process's locale from the environment, as it does in the program.
// QUORVEL_TEST_PLATFORM, when set, names the Qt platform to run on instead of the offscreen one
// that CTest gives every window test (scripts/test.sh runs them once more on X11 under Xvfb).
#include "comma_locale.h"

#include <QApplication>
#include <QByteArray>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const QByteArray platform = qgetenv("QUORVEL_TEST_PLATFORM"); !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    if (!test_locale::commaLocaleReady())
        return 1;
    if (test_locale::commaLocaleWanted() && QLocale::system().decimalPoint() != QStringLiteral(",")) {
        std::fprintf(stderr,
                     "This run tests the program in a comma locale, but Qt's system locale (%s) has "
                     "no decimal comma.\n",
                     qPrintable(QLocale::system().name()));
        return 1;
    }
    return RUN_ALL_TESTS();
}
