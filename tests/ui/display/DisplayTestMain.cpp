// Tests with real windows on a private Xvfb display, started before the framework
// opens the display (listing the tests needs none).

#include "tools/xvfb/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>

int main (int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp (argv[i], "--gtest_list_tests", 18) == 0;

    std::unique_ptr<zarvek::xvfb::XvfbServer> display;
    if (! listing)
    {
        try
        {
            display = std::make_unique<zarvek::xvfb::XvfbServer>();
        }
        catch (const std::exception& error)
        {
            std::cerr << error.what() << "\n";
            return 1;
        }
    }

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
