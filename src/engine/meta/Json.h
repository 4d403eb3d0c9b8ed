#pragma once
#include <nlohmann/json.hpp>

// Objects keep their members in insertion order, so written records read in field order.
using Json = nlohmann::ordered_json;
