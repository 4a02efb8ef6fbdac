// Entry point of the logic tests. Like the program (whose QApplication does the same), the process
// takes its locale from the environment, so that the comma-locale runs see what a German user's
// process does.
#include "comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    if (!test_locale::commaLocaleReady())
        return 1;
    return RUN_ALL_TESTS();
}
