#pragma once
#include <ostream>
#include <string>
#include <vector>

// "nightmark-server admin …": edits the server record and mailboxes straight in the database,
// so it works whether or not a server is running on it.
class Admin {
public:
    // `args` follow the word "admin". Returns the process exit code; results go to `out`,
    // faults to `err`.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void Usage(std::ostream& out);
};
