/*
 * Applies a line's background record: it changes the picture and its caption, starts one screen
 * effect and decides when the rest of the line may go on. UpdateUI stores the continuation and
 * sets m_Type, which Update and DisableEffect then act on. The timed effects (FadeOut, FadeIn,
 * Flicker) hold the continuation until Update has counted m_fRemainTime down or FinishDirection
 * cuts them short; the other types release it within UpdateUI. Shaking and the lasting overlays
 * stay until the next record replaces them.
 */
#include "story/UIBackground.h"

#include "content/ResourceManager.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/render/Texture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "story/UIScript.h"

#include <cmath>

NM_REGISTER_COMPONENT(UIBackground);

namespace {
// Overlays load through here as well as places, so "BLACK" is looked up as Textures/BG/BLACK with
// the .png extension, beside the background pictures.
std::shared_ptr<Texture> LoadBG(const std::string& name) {
    return ResourceManager::Instance()->LoadBundle<Texture>(kBUNDLE::BG, "Textures/BG/" + name, ".png");
}
}  // namespace

void UIBackground::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    // A node missing from the prefab leaves its Ref empty, which is why the methods below test
    // each Get() before use.
    if (Node* t = n->Find("Root/BG")) m_TextureOfBG = Ref<UITexture>(t->GetComponent<UITexture>());
    if (Node* t = n->Find("Root/Effect")) {
        m_TextureOfEffect = Ref<UITexture>(t->GetComponent<UITexture>());
        t->SetActive(false);
    }
    if (Node* t = n->Find("Root/Caption/Label")) m_LabelOfCaption = Ref<UILabel>(t->GetComponent<UILabel>());
    if (Node* t = n->Find("Root/Caption/Plate")) m_SpriteOfCaptionPlate = Ref<UISprite>(t->GetComponent<UISprite>());
    m_Camera = Ref<Node>(Engine::Get().FindWithTag(EnumName(kTAG::MainCamera)));
}

void UIBackground::SetCaptionShown(bool shown) {
    m_bCaptionShown = shown;
    RefreshCaption();
}

void UIBackground::RefreshCaption() {
    // Shown while the place has a caption, its picture is up and the reader has not hidden the screen.
    UILabel* label = m_LabelOfCaption.Get();
    UITexture* bg = m_TextureOfBG.Get();
    if (!label) return;
    // The parent is switched rather than the label, so that the plate and the accent under the
    // same node appear and vanish with the text.
    label->GetNode()->GetParent()->SetActive(m_bCaptionShown && !label->GetText().empty() && bg && bg->GetNode()->ActiveSelf());
}

Node* UIBackground::CameraNode() const { return m_Camera.Get(); }

void UIBackground::UpdateUI(const VN_BG_DATA& data, std::function<void()> endCallback) {
    m_EndCallback = std::move(endCallback);
    // A new record ends the shaking of the line before.
    ResetCamera();
    // An unknown effect number plays as none.
    m_Type = EnumInfoOf<kTYPE>().FindByValue(data.BG_EFFECT) ? static_cast<kTYPE>(data.BG_EFFECT) : kTYPE::None;
    // A record without a picture name keeps the current picture and its caption and changes just
    // the effect.
    if (!data.BG_IMG.empty())
        if (UITexture* bg = m_TextureOfBG.Get()) {
            bg->mainTexture = LoadBG(data.BG_IMG);  // a missing picture leaves the night backdrop
            // For FadeOut the new picture is set but kept hidden while black closes over the
            // screen; DisableEffect turns it on at the end. The caption is hidden with it, since
            // RefreshCaption tests this node.
            bg->GetNode()->SetActive(m_Type != kTYPE::FadeOut);
        }
    if (!data.BG_IMG.empty()) ShowCaption(data.BG_CAPTION);
    Show();
    switch (m_Type) {
        // Having no effect still needs DisableEffect: it clears an overlay left by an earlier
        // record and runs the continuation at once.
        case kTYPE::None: DisableEffect(); break;
        case kTYPE::FadeOut:
            GameManager::Instance()->Hide<UIScript>();
            StartOverlay("BLACK", Color{1, 1, 1, 1}, 0);
            m_fRemainTime = kFADE_OUT_DELAY;
            break;
        case kTYPE::FadeIn:
            StartOverlay("BLACK", Color{1, 1, 1, 1}, 1);
            m_fRemainTime = kFADE_IN_DELAY;
            break;
        case kTYPE::Flicker:
            StartOverlay("WHITE", Color{1, 1, 1, 1}, 1);
            m_fRemainTime = kFLICKER_DELAY;
            break;
        case kTYPE::Shaking:
            // Shaking has no overlay of its own, so one left from an earlier Dark, Recall or
            // Highlighting is switched off here.
            if (UITexture* e = m_TextureOfEffect.Get()) e->GetNode()->SetActive(false);
            RunCallback();
            break;
        case kTYPE::Dark:
            StartOverlay("BLACK", Color{0.5f, 0.5f, 0.5f, 1}, 1);
            RunCallback();
            break;
        case kTYPE::Recall:
            StartOverlay("RECALL", Color{1, 1, 1, 1}, 0.5f);
            RunCallback();
            break;
        case kTYPE::Highlighting:
            StartOverlay("Highlighting", Color{1, 1, 1, 1}, 1);
            RunCallback();
            break;
    }
}

// Reads the text only while the caption node is active, so a caption that is hidden counts as
// empty.
std::string UIBackground::CaptionText() const {
    UILabel* label = m_LabelOfCaption.Get();
    return label && label->GetNode()->GetParent()->ActiveSelf() ? label->GetText() : std::string();
}

void UIBackground::ShowCaption(int code) {
    UILabel* label = m_LabelOfCaption.Get();
    if (!label) return;
    // The caption is text, not part of the picture, so a translated text table renames the place.
    std::string text = code ? TextManager::Instance()->GetBundleText(code) : std::string();
    // The text must be set before MeasuredWidth is read below, or the plate would be sized for the
    // previous caption.
    label->SetText(text);
    // The plate takes the text's width with room for the accent on its left.
    constexpr float kPAD_X = 22, kACCENT_ROOM = 12;
    // A text 100 wide gives a plate of 100 + 44 + 12 = 156; the label then moves 6 to the right
    // and the accent sits at -78 + 11 + 3 = -64.
    const float width = label->MeasuredWidth() + kPAD_X * 2 + kACCENT_ROOM;
    if (UISprite* plate = m_SpriteOfCaptionPlate.Get()) plate->SetDimensions(width, plate->height);
    label->GetNode()->localPosition.x = kACCENT_ROOM / 2;
    if (Node* accent = label->GetNode()->GetParent()->Find("Accent")) accent->localPosition.x = -width / 2 + kPAD_X / 2 + 3;
    RefreshCaption();
}

// Without an effect node nothing is drawn, but the caller's countdown still runs in Update, so the
// line goes on after the usual delay.
void UIBackground::StartOverlay(const char* picture, Color tint, float alpha) {
    UITexture* e = m_TextureOfEffect.Get();
    if (!e) return;
    e->mainTexture = LoadBG(picture);
    e->color = tint;
    e->alpha = alpha;
    e->GetNode()->SetActive(true);
}

void UIBackground::Update(float dt) {
    UITexture* e = m_TextureOfEffect.Get();
    switch (m_Type) {
        case kTYPE::FadeOut:
        case kTYPE::FadeIn:
        case kTYPE::Flicker: {
            if (!EnableDirection) return;
            m_fRemainTime -= dt;
            // The end is tested before the alpha is computed, so the divisions below work on a
            // positive remainder and stay between 0 and 1.
            if (m_fRemainTime <= 0) {
                DisableEffect();
                return;
            }
            if (!e) return;
            // With 0.3 of 1.5 seconds left, FadeOut is at 1 - 0.2 = 0.8 and FadeIn at 0.2. Flicker
            // switches by tenths of a second: 0.45 left gives 4, even and off, while 0.35 gives 3,
            // odd and on.
            if (m_Type == kTYPE::FadeOut) e->alpha = 1 - m_fRemainTime / kFADE_OUT_DELAY;
            else if (m_Type == kTYPE::FadeIn) e->alpha = m_fRemainTime / kFADE_IN_DELAY;
            else e->GetNode()->SetActive(static_cast<int>(m_fRemainTime * 10) % 2 == 1);
            break;
        }
        case kTYPE::Shaking:
            // Each frame sets a fresh offset from zero instead of adding to the last one, so the
            // camera never drifts and ResetCamera can simply return it to zero.
            if (Node* cam = CameraNode()) cam->localPosition = {Random::Range(-5.0f, 5.0f), Random::Range(-5.0f, 5.0f), 0};
            break;
        default: break;
    }
}

// Cuts a timed effect short through DisableEffect, which also shows a picture that FadeOut kept
// hidden. Shaking and the overlays go on, because they belong to the line until the next record.
void UIBackground::FinishDirection() {
    switch (m_Type) {
        case kTYPE::FadeOut:
        case kTYPE::FadeIn:
        case kTYPE::Flicker: DisableEffect(); break;
        default: EnableDirection = false; break;
    }
    RunCallback();
}

void UIBackground::DisableEffect() {
    // This comes before RefreshCaption, which shows the caption only if the picture's node is
    // active. It also needs m_Type as it was, so the type is reset at the very end.
    if (m_Type == kTYPE::FadeOut)
        if (UITexture* bg = m_TextureOfBG.Get()) bg->GetNode()->SetActive(true);
    RefreshCaption();
    ResetCamera();
    RunCallback();
    if (UITexture* e = m_TextureOfEffect.Get()) {
        e->mainTexture.reset();
        e->GetNode()->SetActive(false);
    }
    EnableDirection = false;
    // A timed effect that has ended no longer runs per frame.
    if (m_Type == kTYPE::FadeOut || m_Type == kTYPE::FadeIn || m_Type == kTYPE::Flicker) m_Type = kTYPE::None;
}

void UIBackground::RunCallback() {
    EnableDirection = false;
    // The continuation is moved out and the member emptied before the call, so it runs once and
    // may itself store a new one through UpdateUI.
    if (auto callback = std::move(m_EndCallback)) {
        m_EndCallback = nullptr;
        callback();
    }
}

void UIBackground::ResetCamera() {
    if (Node* cam = CameraNode()) cam->localPosition = {0, 0, 0};
}

void UIBackground::DisposeObject() {
    // Dropped first because DisableEffect runs whatever continuation is stored, and a closing
    // screen must not push the script on.
    m_EndCallback = nullptr;
    DisableEffect();
    // DisableEffect resets just the timed types; without this line Update would keep moving the
    // camera after a Shaking record.
    m_Type = kTYPE::None;
    if (UITexture* bg = m_TextureOfBG.Get()) bg->mainTexture.reset();
    ZpObject::DisposeObject();
}
