#pragma once
// The five stage layers the script player drives (the talk box in UIBaseTalkBox.h), and the
// developer overlay. Each story screen derives from one of these and implements its UpdateUI.
#include "core/UIBaseCVNLayer.h"
#include "story/UIBaseTalkBox.h"
#include "story/records/VN_EPISODE_DATA.h"

#include <functional>
#include <vector>

class UIBaseBackground : public UIBaseCVNLayer {
public:
    // Runs endCallback once, when the rest of the line may follow.
    virtual void UpdateUI(const VN_BG_DATA& data, std::function<void()> endCallback) = 0;
};

class UIBaseCharacter : public UIBaseCVNLayer {
public:
    virtual void UpdateUI(const VN_CHARACTER_DATA& data) = 0;
};

class UIBaseCutScene : public UIBaseCVNLayer {
public:
    virtual void UpdateUI(const VN_CUTSCENE_DATA& data) = 0;
};

template <class TSelect>
class UIBaseSelect : public UIBaseCVNLayer {
public:
    virtual void UpdateUI(int selectCode, const std::vector<TSelect>& rows) = 0;
};

class UIBaseDebug : public UIBaseCVNLayer {
public:
    virtual void UpdateIndex(int index) {}
    void FinishDirection() override { EnableDirection = false; }
};
