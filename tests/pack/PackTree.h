#pragma once
// A small valid content tree for the tool's tests, written to a temporary folder. Tests edit
// its JSON before writing it, so each broken tree differs from a good one in one place.
#include "engine/meta/Json.h"

#include <map>
#include <string>
#include <vector>

class PackTree {
public:
    PackTree();
    ~PackTree();
    PackTree(const PackTree&) = delete;
    PackTree& operator=(const PackTree&) = delete;

    // Files by path relative to the tree; arrays are written one row per line, so row i
    // (from 0) is on line i + 2.
    std::map<std::string, Json> files;
    // Files written as given, replacing any JSON of the same path.
    std::map<std::string, std::string> raw;
    std::vector<std::string> removed;

    // Writes the tree and returns its folder.
    std::string Write();
    // The bundle text codes the client is taken to use in these tests.
    static std::vector<int> ClientCodes() { return {700}; }

    Json& Rows(const std::string& path) { return files.at(path); }
    // The row of an array file whose key equals value.
    Json& Row(const std::string& path, const char* key, int value);

private:
    std::string m_Dir;
};
