#pragma once
#include "core/GameManager.h"
#include "core/UIToast.h"
#include "engine/Node.h"

#include <vector>

// The toasts showing now under the UI root.
inline std::vector<UIToast*> ShownToasts() {
    std::vector<UIToast*> shown;
    for (UIToast* t : GameManager::Instance()->GetUIRoot()->GetComponentsInChildren<UIToast>())
        if (t->GetNode()->ActiveInHierarchy()) shown.push_back(t);
    return shown;
}
