/*
 * Runs the GoogleTest cases in UTC, unless TZ is already set.
 */
#include "engine/Application.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Log::SetQuiet(true);
    setenv("TZ", "UTC", 0);
    return RUN_ALL_TESTS();
}
