#pragma once
// Death tests made while one of these lives re-run the program in a fresh process instead of
// forking this one (whose other threads the child would lose); the style before comes back after.
#include <gtest/gtest.h>

#include <string>

class ThreadsafeDeathTests {
public:
    ThreadsafeDeathTests() : mStyle(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~ThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, mStyle); }
    ThreadsafeDeathTests(const ThreadsafeDeathTests&) = delete;
    ThreadsafeDeathTests& operator=(const ThreadsafeDeathTests&) = delete;

private:
    std::string mStyle;
};
