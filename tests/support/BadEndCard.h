#pragma once
#include "core/GameManager.h"
#include "story/UIBadEndCard.h"

#include <functional>

// Touches the bad ending's end card once its entrance has played (`frames` runs n frames);
// false when no card is up.
inline bool PassBadEndCard(const std::function<void(int)>& frames) {
    UIBadEndCard* card = GameManager::Instance()->GetObject<UIBadEndCard>();
    if (!card || !card->GetNode()->ActiveSelf()) return false;
    frames(50);
    card->OnBtn();
    return true;
}
