#pragma once
#include "ContentTree.h"
#include "Routes.h"

#include <string>
#include <vector>

namespace pack {

// Plays routes on the real headless client (each player with its own data folder and embedded
// server) and reports what was shown.
class BotPlay {
public:
    struct Options {
        std::string source;   // content source tree (tables or story scripts)
        std::vector<std::string> art;  // art trees packed with it
        std::string client;   // the nightmark binary
        std::string server;   // the nightmark-server binary (its admin command reads the record)
        std::string work;     // scratch folder: content, data folders, scripts, logs
        int jobs = 0;         // players at a time; 0 = from the processor count
        std::vector<int> only;  // play just the plans holding these routes (coverage then is not judged)
    };
    // What one player plays in one client run, in order: the rounds a hidden ending needs
    // first, side stories after the round that unlocks them.
    struct Plan {
        std::vector<const Route*> legs;
        int Keys(const ContentTree& tree) const;  // the side stories' price in keys
    };
    struct Result {
        bool ok = false;
        int route = 0;    // the route that failed
        std::string why;  // the client's failure (naming the script line, so the route's line) or the record's
    };
    // The input script that plays `plan` from a new player's first start.
    static std::string Script(const ContentTree& tree, const Plan& plan);
    static std::string Script(const ContentTree& tree, const Route& route) { return Script(tree, Plan{{&route}}); }
    // A few plans that together show every line, take every choice and reach every ending, bad
    // ending and side story.
    static std::vector<Plan> Cover(const ContentTree& tree, const RouteList& list);
    // Players at a time when none is asked for: one per processor, at most 8.
    static int DefaultJobs();
    // 0 when every route passed and nothing is left uncovered, else 1 (2 on bad setup).
    static int Run(const Options& options, std::ostream& out);
};

}  // namespace pack
