#pragma once

#include "platform/AppHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>

// Every test process asks for the application home only while a test's temporary home is set
// (support/TempHome.h). Without one the home falls back to the user's, and whatever asked for it
// then (work that outlived its test, a timer, a thread, an object destroyed after the tests) would
// read or write there unseen, or be found only after the whole run, with no sign of who wrote.
// So the process ends at once, naming the running test and the stack that asked.
class HomeRequired {
public:
    static void install() { platform::AppHome::setWithoutOverride(&fail); }
    // For the tests of the default home itself.
    static void uninstall() { platform::AppHome::setWithoutOverride(nullptr); }

private:
    static void fail()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "\nThe application home was asked for while no test's home was set (%s%s%s); asked by:\n",
                     test ? test->test_suite_name() : "between tests", test ? "." : "", test ? test->name() : "");
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
        std::fflush(nullptr);
        std::abort();
    }
};
