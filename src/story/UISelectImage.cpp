/*
 * Fills and runs a choice between two pictures. OnCreate looks up both sides' widgets and
 * registers the button and animation handlers; UpdateUI then stores the rows and the callback,
 * draws both sides and starts the entrance animation. A touch passes the side's row to the
 * callback, and the end of the animation sends a network request. Both sides share one layout, so
 * the drawing code takes a Side and picks the matching record and widgets.
 */
#include "story/UISelectImage.h"

#include "content/ResourceManager.h"
#include "core/UITweenAlpha.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "net/NetworkManager.h"
#include "story/ChoiceTransaction.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UISelectImage);

namespace {
template <class T>
Ref<T> At(Node* root, const std::string& path) {
    // A missing node or component gives an empty Ref, which is why the widget uses below test
    // Get() first.
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
}  // namespace

void UISelectImage::OnCreate() {
    Node* n = GetNode();
    m_Animation = Ref<Animation>(n->GetComponent<Animation>());
    for (auto [parts, name] : {std::pair{&m_Left, "Left"}, std::pair{&m_Right, "Right"}}) {
        std::string s = name;
        parts->texture = At<UITexture>(n, s + "/Picture");
        parts->priceRoot = Ref<Node>(n->Find(s + "/Price"));
        parts->priceLabel = At<UILabel>(n, s + "/Price/Label");
        parts->caption = At<UILabel>(n, s + "/Caption");
        // Child names count from 1 while the array counts from 0: i = 0 on the left finds
        // "Left/Light1", the same node that carries the tween.
        for (int i = 0; i < 3; ++i) parts->lights[static_cast<size_t>(i)] = At<UISprite>(n, s + "/Light" + std::to_string(i + 1));
        parts->tween = At<UITweenAlpha>(n, s + "/Light1");
    }
    AddHandler("OnBtnLeft", [this] { OnTouch(Side::Left); });
    AddHandler("OnBtnRight", [this] { OnTouch(Side::Right); });
    AddHandler("OnEndAnimation", [this] { OnEndAnimation(); });
}

void UISelectImage::UpdateUI(const std::vector<SELECT_DATA>& rows, TouchCallback callback) {
    // Both records are blanked first, so with a single row the right side keeps no data from an
    // earlier call and OnTouch ignores it.
    m_DataOfLeft = m_DataOfRight = SELECT_DATA{};
    for (size_t i = 0; i < rows.size(); ++i) (i == 0 ? m_DataOfLeft : m_DataOfRight) = rows[i];
    m_TouchCallback = std::move(callback);
    Fill(Side::Left);
    Fill(Side::Right);
    GetNode()->SetActive(true);
    if (Animation* a = m_Animation.Get()) a->Play();
}

void UISelectImage::UpdateSide(Side side) {
    const SELECT_DATA& row = Data(side);
    const SideParts& p = Part(side);
    bool unbought = !ChoiceTransaction::IsOwned(row);
    if (Node* r = p.priceRoot.Get()) r->SetActive(unbought);
    if (UILabel* l = p.priceLabel.Get()) l->SetText(unbought ? "x" + std::to_string(row.QTY) : std::string());
    // One sprite name per light, in the order of lights: the first has its own frame, the other
    // two share one.
    static const char* kBought[] = {"imgchoice_frame01", "imgchoice_frame02", "imgchoice_frame02"};
    static const char* kUnbought[] = {"imgchoice_frame03", "imgchoice_frame04", "imgchoice_frame04"};
    for (size_t i = 0; i < 3; ++i)
        if (UISprite* s = p.lights[i].Get()) s->spriteName = unbought ? kUnbought[i] : kBought[i];
}

void UISelectImage::Fill(Side side) {
    const SELECT_DATA& row = Data(side);
    const SideParts& p = Part(side);
    UpdateSide(side);
    if (UITexture* t = p.texture.Get())
        t->mainTexture = row.IMAGE.empty()
                             ? nullptr
                             : ResourceManager::Instance()->LoadBundle<Texture>(kBUNDLE::ImageChoice, "Textures/ImageChoice/" + row.IMAGE, ".png");
    if (UILabel* c = p.caption.Get())
        c->SetText(ScriptManager::HasInstance() ? ScriptManager::Instance()->GetScript(row.INDEX_BUTTON) : std::string());
    if (UISprite* light = p.lights[0].Get()) light->alpha = 0;
    if (UITweenAlpha* tw = p.tween.Get()) {
        tw->From(1);
        // The right side waits for one full tween length: with a duration of 0.5, left starts at 0
        // and right at 0.5.
        tw->To(0);
        // The two sides light up one after the other.
        tw->StartDelay(side == Side::Left ? 0 : tw->During());
        tw->ResetToPlay();
    }
}

bool UISelectImage::IsEntering() const {
    Animation* a = m_Animation.Get();
    // Without an Animation component this is false, so touches are accepted at once.
    return a && a->IsPlaying();
}

void UISelectImage::OnTouch(Side side) {
    if (IsEntering() || !m_TouchCallback) return;
    // Copied because the callback may refill or dispose this object, which overwrites the stored
    // record.
    SELECT_DATA row = Data(side);
    if (row.SELECT_INDEX == 0 && row.INDEX_BUTTON == 0) return;  // no row on this side
    m_TouchCallback(this, row);
}

void UISelectImage::OnEndAnimation() { NetworkManager::Instance()->ReqImageSelectTutorial(); }

void UISelectImage::DisposeObject() {
    // With the callback gone, OnTouch returns early for any later touch.
    m_TouchCallback = nullptr;
    m_DataOfLeft = m_DataOfRight = SELECT_DATA{};
    if (Animation* a = m_Animation.Get()) a->Stop();
    ZpObject::DisposeObject();
}
