#include "story/ResumeLine.h"

namespace ResumeLine {
void Fold(const EPISODE_DATA& line, FollowingLine<EPISODE_DATA>& into) {
    EPISODE_DATA& acc = into.line;
    if (!into.hasCutScene) {
        acc.CUT_SCENE = VN_CUTSCENE_DATA{};
        into.hasCutScene = true;
    }
    if (!line.BGM.empty()) acc.BGM = line.BGM;
    if (!line.BG.BG_IMG.empty()) {
        acc.BG = line.BG;
        into.hasBG = true;
    }
    // As the cut-scene layer plays it: a line without a cut scene takes down one marked for
    // removal and keeps any other; a line with one shows its picture (a new one replaces the
    // standing one) at its place, with its own removal mark.
    const VN_CUTSCENE_DATA& cut = line.CUT_SCENE;
    if (cut.IsEmpty()) {
        if (acc.CUT_SCENE.CUT_CHECK == 1) acc.CUT_SCENE.Clear();
    } else {
        if (cut.CUT_NAME != 0) acc.CUT_SCENE.CUT_NAME = cut.CUT_NAME;
        acc.CUT_SCENE.CUT_X = cut.CUT_X;
        acc.CUT_SCENE.CUT_Y = cut.CUT_Y;
        acc.CUT_SCENE.CUT_CHECK = cut.CUT_CHECK;
    }
    acc.TEXT = line.TEXT;
    acc.CHARACTER = line.CHARACTER;
    acc.SELECT_CODE = line.SELECT_CODE;
    into.hasText = into.hasCharacter = true;
}
}  // namespace ResumeLine
