#pragma once
// Generic story line records read from episode files. Nested records are always present after
// loading; a missing key leaves a field at 0 or empty.
#include "engine/meta/Record.h"

#include <string>

struct VN_BG_DATA {
    std::string BG_IMG;  // empty: keep the current picture
    int BG_EFFECT = 0;   // UIBackground::kTYPE
    int BG_CAPTION = 0;  // text code of the place's caption, shown with a new picture; 0 none
    bool IsEmpty() const { return BG_IMG.empty() && BG_EFFECT == 0 && BG_CAPTION == 0; }
    NM_RECORD(VN_BG_DATA, BG_IMG, BG_EFFECT, BG_CAPTION)
};

struct VN_TALKBOX_DATA {
    float TEXT_SPEED = 0;  // 0: normal speed
    int TEXT_BOX = 0;      // 1 monologue; anything else a conversation
    std::string SCRIPT;    // filled from the line-text file just before the line is shown
    std::string VOICE;
    NM_RECORD(VN_TALKBOX_DATA, TEXT_SPEED, TEXT_BOX, SCRIPT, VOICE)
};

struct VN_CHARACTER_DATA {
    int CHAR_STAND = 0;
    int CHAR_CODE = 0;  // 0 narration; 1 and 2 the heroine
    int CHAR_FACE = 0;  // 0 no face overlay
    bool IsEmpty() const { return CHAR_STAND == 0 && CHAR_CODE == 0 && CHAR_FACE == 0; }
    NM_RECORD(VN_CHARACTER_DATA, CHAR_STAND, CHAR_CODE, CHAR_FACE)
};

struct VN_CUTSCENE_DATA {
    int CUT_CHECK = 0;  // 1: taken down at the next line whose cut scene is empty
    int CUT_NAME = 0;   // 900-999: character cut scenes, shown once per round
    int CUT_X = 0;
    int CUT_Y = 0;
    bool IsEmpty() const { return CUT_NAME == 0 && CUT_CHECK == 0; }
    // Keeps the position.
    void Clear() {
        CUT_NAME = 0;
        CUT_CHECK = 0;
    }
    NM_RECORD(VN_CUTSCENE_DATA, CUT_CHECK, CUT_NAME, CUT_X, CUT_Y)
};

struct VN_EPISODE_DATA {
    int INDEX = 0;
    int SELECT_CODE = 0;
    int SCRIPT_TYPE = 0;  // 0 common line, else the branch number
    int ESCAPE = 0;       // 1: last line of the episode
    std::string BGM;      // "1" stops the music
    std::string SOUND;
    int VIB = 0;
    VN_BG_DATA BG;
    VN_TALKBOX_DATA TEXT;
    VN_CHARACTER_DATA CHARACTER;
    VN_CUTSCENE_DATA CUT_SCENE;
    NM_RECORD(VN_EPISODE_DATA, INDEX, SELECT_CODE, SCRIPT_TYPE, ESCAPE, BGM, SOUND, VIB, BG, TEXT, CHARACTER, CUT_SCENE)
};
