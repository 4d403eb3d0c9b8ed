/*
 * Takes a layer's depth from the UIPanel on its node and keeps a Ref to that panel for refreshing.
 */
#include "core/ZpLayer.h"

#include "engine/Node.h"
#include "engine/ui/UIPanel.h"

void ZpLayer::Initialization() {
    TopCheckable = true;
    UpdateDepth();
}

void ZpLayer::UpdateDepth() {
    UIPanel* panel = GetNode() ? GetNode()->GetComponent<UIPanel>() : nullptr;
    m_Panel = Ref<UIPanel>(panel);
    // Without a panel, Depth keeps its last value.
    if (panel) Depth = panel->depth;
}

UIPanel* ZpLayer::GetPanel() const { return m_Panel.Get(); }

void ZpLayer::RefreshPanel() {
    if (UIPanel* p = m_Panel.Get()) p->Refresh();
}
