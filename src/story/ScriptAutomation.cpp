/*
 * Gives an input script a view of the story that is empty until the story can really take input.
 * Place answers only while a story plays; Options answers only when the open choice is uncovered,
 * not buying and fully shown, so a script can ask again until it gets a list.
 */
#include "story/ScriptAutomation.h"

#include "core/GameManager.h"
#include "engine/Node.h"
#include "story/ScriptManager.h"
#include "story/UIBaseSelectSlot.h"
#include "story/UISelect.h"
#include "story/UISelectImage.h"

std::optional<InputScript::StoryPlace> ScriptAutomation::Place() {
    if (!ScriptManager::HasInstance()) return std::nullopt;
    ScriptManager* sm = ScriptManager::Instance();
    if (!sm->IsPlay()) return std::nullopt;
    return InputScript::StoryPlace{sm->GetCurrentDirectionIndex(), sm->GetCurrentIndex()};
}

std::vector<Node*> ScriptAutomation::Options() {
    if (!ScriptManager::HasInstance() || !GameManager::HasInstance()) return {};
    ScriptManager* sm = ScriptManager::Instance();
    if (sm->GetState() != ScriptManager::kSTATE::Select || sm->IsCovered()) return {};
    UISelect* select = GameManager::Instance()->GetObject<UISelect>();
    if (!select || !select->GetNode()->ActiveInHierarchy() || select->IsBuying()) return {};
    if (UISelectImage* image = select->SelectImage()) {
        // The pictures are not offered while they are still entering.
        if (image->IsEntering()) return {};
        std::vector<Node*> sides;
        // The order is fixed, so option 1 is the left picture whenever both are active.
        for (const char* side : {"Left", "Right"})
            if (Node* n = image->GetNode()->Find(side); n && n->ActiveInHierarchy()) sides.push_back(n);
        return sides;
    }
    std::vector<Node*> out;
    for (UIBaseSelectSlot* slot : select->Slots()) {
        // All or nothing: a script's "choose 2" must not land on a shorter list.
        if (!slot->IsTouchable() || slot->IsBuying()) return {};
        out.push_back(slot->GetNode());
    }
    return out;
}
