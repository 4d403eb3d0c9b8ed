#pragma once
#include "core/ZpObject.h"

class UIPanel;

// Base of every screen. The layer with the greatest Depth among the active, top-checkable
// ones is the top layer; EscapeEvent layers receive the back key.
class ZpLayer : public ZpObject {
public:
    int Depth = 0;
    bool EscapeEvent = false;
    bool TopCheckable = false;

    // Sets TopCheckable and takes Depth from the panel on the layer's node.
    void Initialization() override;
    virtual void OnEscapeEvent() {}
    virtual void RefreshPanel();
    void UpdateDepth();
    UIPanel* GetPanel() const;

protected:
    Ref<UIPanel> m_Panel;
};
