#pragma once
#include "core/ZpObject.h"
#include "story/records/SELECT_DATA.h"

#include <array>
#include <functional>
#include <vector>

class Animation;
class Node;
class UILabel;
class UISprite;
class UITexture;
class UITweenAlpha;

// Two pictures side by side (first row left, the next right), each with its caption, its
// price until bought and its light frames. Touches wait for the entrance to end.
class UISelectImage : public ZpObject {
    NM_TYPE(UISelectImage)
public:
    using TouchCallback = std::function<void(UISelectImage*, const SELECT_DATA&)>;
    enum class Side { Left, Right };

    void OnCreate() override;
    void UpdateUI(const std::vector<SELECT_DATA>& rows, TouchCallback callback);
    // Redraws one side's price and frames (after it was bought).
    void UpdateSide(Side side);
    void OnTouch(Side side);
    void OnEndAnimation();
    void DisposeObject() override;

    bool IsEntering() const;
    const SELECT_DATA& Data(Side side) const { return side == Side::Left ? m_DataOfLeft : m_DataOfRight; }
    UITexture* Picture(Side side) const { return Part(side).texture.Get(); }
    UILabel* Caption(Side side) const { return Part(side).caption.Get(); }
    Node* PriceRoot(Side side) const { return Part(side).priceRoot.Get(); }
    UISprite* Light(Side side, int i) const { return Part(side).lights[static_cast<size_t>(i)].Get(); }

private:
    struct SideParts {
        Ref<UITexture> texture;
        Ref<Node> priceRoot;
        Ref<UILabel> priceLabel;
        Ref<UILabel> caption;
        Ref<UITweenAlpha> tween;
        std::array<Ref<UISprite>, 3> lights;
    };
    const SideParts& Part(Side side) const { return side == Side::Left ? m_Left : m_Right; }
    void Fill(Side side);

    SideParts m_Left, m_Right;
    Ref<Animation> m_Animation;
    SELECT_DATA m_DataOfLeft, m_DataOfRight;
    TouchCallback m_TouchCallback;
};
