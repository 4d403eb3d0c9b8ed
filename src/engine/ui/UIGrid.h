#pragma once
#include "engine/Component.h"

#include <string>

// Lays its active children out in cells, ordered by child name (so list slots named "000",
// "001", … come out in that order). The first cell sits at the node; rows go down, columns
// go right. Reposition runs at once, or on the next frame after `repositionNow` is set.
class UIGrid : public Component {
    NM_TYPE(UIGrid)
public:
    enum class Arrangement { Horizontal, Vertical };
    Arrangement arrangement = Arrangement::Vertical;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;  // 0: a single line
    bool sorted = true;  // false: keep the children's own order
    bool hideInactive = true;
    bool repositionNow = false;
    std::string onReposition;  // handler called after each reposition

    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void Update(float dt) override;
    void Reposition();
};
