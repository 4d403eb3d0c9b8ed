#pragma once
#include "ContentTree.h"
#include "Routes.h"

#include <string>
#include <vector>

namespace pack {

// Plays routes on the real headless client (each with its own data folder and embedded
// server) and reports what was shown.
class BotPlay {
public:
    struct Options {
        std::string source;   // content source tree
        std::vector<std::string> art;  // art trees packed with it
        std::string client;   // the nightmark binary
        std::string server;   // the nightmark-server binary (its admin command reads the record)
        std::string work;     // scratch folder: content, data folders, scripts, logs
        int jobs = 2;
    };
    struct Result {
        int route = 0;
        bool ok = false;
        std::string why;  // the client's failure (naming the script line, so the route's line) or the record's
    };
    // The input script that plays `route` from a new player's first start.
    static std::string Script(const ContentTree& tree, const Route& route);
    // A few routes that together take every choice and reach every ending and bad ending.
    static std::vector<const Route*> Cover(const RouteList& list);
    // 0 when every route passed and nothing is left uncovered, else 1 (2 on bad setup).
    static int Run(const Options& options, std::ostream& out);
};

}  // namespace pack
