/*
 * Runs the linked GoogleTest suites with the server log quietened.
 */
#include "ServerLog.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ServerLog::SetQuiet(true);
    return RUN_ALL_TESTS();
}
