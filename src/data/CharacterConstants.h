#pragma once
#include "engine/meta/Math.h"
#include "engine/meta/Record.h"

#include <optional>
#include <string_view>
#include <vector>

struct POS_DATA {
    int CODE = 0;    // character code, as script lines name it
    Vector2 POS;     // local position of the face picture in the talk box
    NM_RECORD(POS_DATA, CODE, POS)
};

// Face positions per character, read from the asset "Object/CharacterConstants.asset" of the
// Object package: {"m_ListOfFacePos": [{"CODE": 1, "POS": {"x": 0, "y": 0}}, ...]}
// (a POS may also be written [x, y]).
class CharacterConstants {
public:
    std::vector<POS_DATA> m_ListOfFacePos;

    // Null when the text is not such an asset.
    static std::optional<CharacterConstants> FromText(std::string_view text);
    // From the loaded Object package; empty when it is not loaded or the asset is missing.
    static CharacterConstants LoadFromBundle();
    // The POS of the first entry for `code`, or (0, 0).
    Vector2 GetFacePos(int code) const;
};
