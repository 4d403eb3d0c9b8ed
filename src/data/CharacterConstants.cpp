/*
 * Turns asset text into a list of face positions and looks them up by code. LoadFromBundle fetches
 * the text through UtilManager and hands it to FromText; missing or malformed text ends as an
 * empty list.
 */
#include "data/CharacterConstants.h"

#include "core/UtilManager.h"
#include "engine/meta/RecordJson.h"

std::optional<CharacterConstants> CharacterConstants::FromText(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    CharacterConstants out;
    auto list = j.find("m_ListOfFacePos");
    // An object without the list still counts as valid and yields no positions.
    if (list == j.end() || !list->is_array()) return out;
    for (const auto& e : *list) {
        POS_DATA d;
        nm_json::ReadJson(e, d);
        // ReadJson has handled the object form; an array such as [12, -5] is read here as x = 12,
        // y = -5.
        if (auto pos = e.find("POS"); pos != e.end() && pos->is_array() && pos->size() >= 2) {
            nm_json::ReadJson((*pos)[0], d.POS.x);
            nm_json::ReadJson((*pos)[1], d.POS.y);
        }
        out.m_ListOfFacePos.push_back(d);
    }
    return out;
}

CharacterConstants CharacterConstants::LoadFromBundle() {
    auto text = UtilManager::Instance()->LoadBundleText(kBUNDLE::Object, "Object/CharacterConstants.asset");
    if (!text) return {};
    return FromText(*text).value_or(CharacterConstants{});
}

Vector2 CharacterConstants::GetFacePos(int code) const {
    for (const auto& e : m_ListOfFacePos)
        if (e.CODE == code) return e.POS;
    return {};
}
