/*
 * Plays full-screen pictures of the story and holds the story until the reader, or auto mode, lets
 * it go on. UpdateUI loads a picture and starts its entrance; Update watches for the entrance to
 * end, shows the tap prompt and runs the auto timer. OnBtn and that timer both end in
 * FinishDirection, which clears EnableDirection, the flag that keeps the story waiting. An empty
 * row later takes the picture down if the row before asked for it.
 */
#include "story/UICutScene.h"

#include "content/ResourceManager.h"
#include "core/UITweenAlpha.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/Animation.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UITexture.h"
#include "story/ScriptDirector.h"

NM_REGISTER_COMPONENT(UICutScene);

namespace {
const char* kENTER_CLIP = "Enter";
}

void UICutScene::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    if (Node* t = n->Find("Root/Texture")) {
        m_Texture = Ref<UITexture>(t->GetComponent<UITexture>());
        m_BoxCollider = Ref<BoxCollider>(t->GetComponent<BoxCollider>());
    }
    m_Animation = Ref<Animation>(n->GetComponent<Animation>());
    m_RootOfTouchText = Ref<Node>(n->Find("Root/TouchText"));
    // A template's "type" key names the component, so the prompt's pulse is set here.
    if (Node* l = n->Find("Root/TouchText/Label"))
        if (auto* t = l->GetComponent<UITweenAlpha>()) t->m_Type = UITweenAlpha::kTYPE::PingPong;
    AddHandler("OnBtn", [this] { OnBtn(); });
    SetTouchText(false);
}

void UICutScene::SetTouchText(bool shown) {
    if (Node* t = m_RootOfTouchText.Get()) t->SetActive(shown);
}

bool UICutScene::IsTouchTextShown() const {
    Node* t = m_RootOfTouchText.Get();
    return t && t->ActiveSelf();
}

void UICutScene::UpdateUI(const VN_CUTSCENE_DATA& data) {
    DataManager* dm = DataManager::Instance();
    // Integer division picks out the 9xx numbers: 905 / 100 is 9, while 1005 / 100 is 10. A
    // picture already seen this round returns before anything on the layer is touched.
    if (data.CUT_NAME / 100 == kCHARACTER_CUT_SCENE_PREFIX && dm->HasRoundCutScene(data.CUT_NAME)) {
        EnableDirection = false;
        return;
    }
    SetTouchText(false);
    if (data.IsEmpty()) {
        EnableDirection = false;
        // The last picture's CUT_CHECK decides here: with 1 it comes down on this empty row,
        // otherwise it stays up behind the story.
        if (m_IsHideOn) {
            m_IsHideOn = false;
            Hide();
        }
        return;
    }
    UITexture* tex = m_Texture.Get();
    if (data.CUT_NAME != 0 && tex) {
        tex->mainTexture =
            ResourceManager::Instance()->LoadBundle<::Texture>(kBUNDLE::CutScene, "Textures/CutScene/" + std::to_string(data.CUT_NAME), ".png");
        tex->MakePixelPerfect();
        if (BoxCollider* c = m_BoxCollider.Get()) {
            // Read after MakePixelPerfect, so the touch area matches the new picture. If loading
            // failed, the old size is kept and the reader can still tap.
            if (tex->mainTexture) c->size = {tex->width, tex->height, 0};
            // Finishing the previous cut scene switched the collider off.
            c->SetEnabled(true);
        }
        if (Animation* a = m_Animation.Get()) a->Play(kENTER_CLIP);
        // A replayed ending's pictures were seen when it was first played; the replay records none.
        ScriptDirector* director = ScriptDirector::Current();
        if (!(director && director->IsReplay()))
            dm->MutableUserData().FOLLOWING.CUT_SCENE.push_back(data.CUT_NAME);
    }
    // Runs for CUT_NAME 0 too, so a row can move the picture already shown without loading it or
    // playing the entrance again.
    if (tex) tex->GetNode()->localPosition = {static_cast<float>(data.CUT_X), static_cast<float>(data.CUT_Y), 0};
    m_IsHideOn = data.CUT_CHECK == 1;
    Show();
}

void UICutScene::Update(float dt) {
    Animation* a = m_Animation.Get();
    // Without an Animation component the entrance counts as played, so the prompt still appears.
    const bool waiting = EnableDirection && !(a && a->IsPlaying());
    if (waiting && !IsTouchTextShown()) SetTouchText(true);
    // Auto mode never taps, so the picture finishes itself once it has been seen a moment.
    ScriptDirector* d = ScriptDirector::Current();
    kAUTO mode = d ? d->GetAuto() : kAUTO::None;
    if (!waiting || mode == kAUTO::None) {
        // Clearing the timer here makes the delay count from the end of the entrance, and afresh
        // when auto mode is switched on.
        m_fAutoWait = 0;
        return;
    }
    m_fAutoWait += dt;
    if (m_fAutoWait >= (mode == kAUTO::FastAuto ? kFAST_AUTO_DELAY : kAUTO_DELAY)) {
        m_fAutoWait = 0;
        FinishDirection();
        if (BoxCollider* c = m_BoxCollider.Get()) c->SetEnabled(false);
    }
}

void UICutScene::OnBtn() {
    // Update raises the prompt once the entrance is over, so earlier taps are dropped here.
    if (!IsTouchTextShown()) return;
    FinishDirection();
    if (BoxCollider* c = m_BoxCollider.Get()) c->SetEnabled(false);
}

void UICutScene::FinishDirection() {
    Animation* a = m_Animation.Get();
    if (a && a->IsPlaying()) {
        // The entrance jumps near its end; the reader taps again once it has played.
        if (Animation::State* s = a->GetState(kENTER_CLIP)) a->SetTime(kENTER_CLIP, std::max(0.0f, s->length - 0.1f));
        return;
    }
    EnableDirection = false;
    SetTouchText(false);
}

void UICutScene::Hide() {
    ZpLayer::Hide();
    if (UITexture* tex = m_Texture.Get()) {
        tex->mainTexture.reset();
        tex->alpha = 0;
    }
}

void UICutScene::DisposeObject() {
    m_IsHideOn = false;
    m_fAutoWait = 0;
    if (UITexture* tex = m_Texture.Get()) tex->mainTexture.reset();
    ZpObject::DisposeObject();
}
