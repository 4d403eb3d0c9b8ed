/*
 * Decides whether the story must hold still, from the advertisement flag first and then from the
 * topmost layer alone.
 */
#include "story/StoryCover.h"

#include "core/GameManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "story/UIBackground.h"
#include "story/UICharacter.h"
#include "story/UICutScene.h"
#include "story/UIScript.h"
#include "story/UIScriptOption.h"

#include <set>
#include <string_view>

bool StoryCover::IsCovered(bool fullScreenAdShowing) {
    if (fullScreenAdShowing) return true;
    ZpLayer* top = GameManager::HasInstance() ? GameManager::Instance()->GetTopLayer() : nullptr;
    if (!top) return false;
    if (dynamic_cast<UIBasePopup*>(top)) return true;
    // Names are compared instead of types, so screens whose headers are not included here can be
    // listed. A layer absent from this set counts as a cover.
    static const std::set<std::string_view> kStoryScreens = {
        UIBackground::StaticTypeName(), UICharacter::StaticTypeName(), UICutScene::StaticTypeName(),
        UIScript::StaticTypeName(),     UIScriptOption::StaticTypeName(), "UISelect", "UISelectTimer", "UIInputNickName",
        UIEntryPopup::StaticTypeName(), UIFade::StaticTypeName()};
    return kStoryScreens.count(top->GetTypeName()) == 0;
}
