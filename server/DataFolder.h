#pragma once
#include <string>

// The server's data folder holds the token secret, the analytics log and the default SQLite
// database: it is made owner-only (0700), and set back to that when found open to others.
class DataFolder {
public:
    static bool Prepare(const std::string& path, std::string& error);
};
