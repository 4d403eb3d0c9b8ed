#pragma once
// Precompiled for every target: the standard headers everyone uses and the JSON libraries.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <nlohmann/json.hpp>
#ifndef __EMSCRIPTEN__
#include <simdjson.h>
#endif
