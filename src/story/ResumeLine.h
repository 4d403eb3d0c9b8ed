#pragma once
#include "story/VNScriptManager.h"
#include "story/records/EPISODE_DATA.h"

// A story resumed at a saved line shows the stage as the lines before it left it: each line
// before the place is folded into one accumulated line (music, background, cut scene, text,
// character, choice group).
namespace ResumeLine {
void Fold(const EPISODE_DATA& line, FollowingLine<EPISODE_DATA>& into);
}  // namespace ResumeLine
