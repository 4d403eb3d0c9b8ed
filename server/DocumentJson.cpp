/*
 * Parses text into the key-sorted JSON type and rebuilds it, level by level, as the order-keeping
 * type. Convert calls itself for nested objects and arrays and moves strings across instead of
 * copying them.
 */
#include "DocumentJson.h"

namespace {
using Sorted = nlohmann::json;

Json Convert(Sorted&& j) {
    switch (j.type()) {
        case Sorted::value_t::object: {
            Json o = Json::object();
            // The order-keeping map is a vector of pairs underneath; appending to that base skips
            // its search for an equal key. This holds only because the sorted source has no
            // duplicate keys.
            auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(o.get_ref<Json::object_t&>());
            members.reserve(j.size());
            for (auto& [key, value] : j.get_ref<Sorted::object_t&>()) members.emplace_back(key, Convert(std::move(value)));
            return o;
        }
        case Sorted::value_t::array: {
            Json a = Json::array();
            auto& items = a.get_ref<Json::array_t&>();
            items.reserve(j.size());
            for (auto& value : j.get_ref<Sorted::array_t&>()) items.push_back(Convert(std::move(value)));
            return a;
        }
        case Sorted::value_t::string: return Json(std::move(j.get_ref<std::string&>()));
        case Sorted::value_t::boolean: return Json(j.get<bool>());
        case Sorted::value_t::number_integer: return Json(j.get<int64_t>());
        case Sorted::value_t::number_unsigned: return Json(j.get<uint64_t>());
        case Sorted::value_t::number_float: return Json(j.get<double>());
        // Kept apart from null, so that a caller can still tell a failed parse from the text
        // "null".
        case Sorted::value_t::discarded: return Json(Json::value_t::discarded);
        default: return Json(nullptr);
    }
}
}  // namespace

Json DocumentJson::Parse(std::string_view text) {
    Sorted j = Sorted::parse(text.begin(), text.end(), nullptr, false);
    return Convert(std::move(j));
}
