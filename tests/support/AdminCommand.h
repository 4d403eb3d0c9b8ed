#pragma once
#ifdef NM_HAVE_SERVER
// The game server's admin command, run in-process on a test server's database, as an operator
// would run `nightmark-server admin`.
#include "Admin.h"
#include "engine/meta/Json.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Runs `args` on the server whose data folder is `serverDataDir`; a failure is a test failure.
inline int RunAdmin(const std::string& serverDataDir, std::vector<std::string> args, std::string* output = nullptr) {
    std::vector<std::string> all{"--db", "sqlite:" + serverDataDir + "/nightmark.db"};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    int rc = Admin::Run(all, out, err);
    if (output) *output = out.str();
    EXPECT_EQ(rc, 0) << err.str();
    return rc;
}

// An account's record as the server holds it (null when it cannot be read).
inline Json ServerRecordOf(const std::string& serverDataDir, const std::string& uid) {
    std::string text;
    RunAdmin(serverDataDir, {"show-user", uid}, &text);
    return Json::parse(text, nullptr, false);
}
#endif
