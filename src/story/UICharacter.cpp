/*
 * Puts the speaking character's standing picture on the stage, dressing a body sprite and a face
 * sprite from one atlas picked by the character's code. Initialization finds the two sprites and
 * loads the face offsets that UpdateUI needs later. Notify can take the layer away for a while and
 * bring it back, with m_bWaitforSec remembering that the hiding was its own doing.
 */
#include "story/UICharacter.h"

#include "content/ResourceManager.h"
#include "core/ExtensionManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UISprite.h"

NM_REGISTER_COMPONENT(UICharacter);

void UICharacter::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    if (Node* b = n->Find("Root/Body")) m_SpriteOfBody = Ref<UISprite>(b->GetComponent<UISprite>());
    if (Node* f = n->Find("Root/Body/Face")) m_SpriteOfFace = Ref<UISprite>(f->GetComponent<UISprite>());
    m_CharacterConstants = CharacterConstants::LoadFromBundle();
}

void UICharacter::UpdateUI(const VN_CHARACTER_DATA& data) {
    m_Data = data;
    EnableDirection = false;  // the portrait never makes the reader wait
    // UIScript draws codes 1 and 2 inside the talk box, so showing them here as well would double
    // the picture.
    if (data.CHAR_STAND == 0 || data.CHAR_CODE == 1 || data.CHAR_CODE == 2) {
        Hide();
        return;
    }
    auto atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Char_" + std::to_string(data.CHAR_CODE), ".prefab");
    if (UISprite* body = m_SpriteOfBody.Get()) {
        body->atlas = atlas;
        body->spriteName = "char";
        body->MakePixelPerfect();
    }
    if (UISprite* face = m_SpriteOfFace.Get()) {
        face->atlas = atlas;
        // Face 0 turns the node off; otherwise the face of the line before would stay on the new
        // body.
        if (data.CHAR_FACE == 0) {
            face->GetNode()->SetActive(false);
        } else {
            face->spriteName = std::to_string(data.CHAR_FACE);
            face->MakePixelPerfect();
            Vector2 pos = m_CharacterConstants.GetFacePos(data.CHAR_CODE);
            face->GetNode()->localPosition = {pos.x, pos.y, 0};
            face->GetNode()->SetActive(true);
        }
    }
    Show();
}

void UICharacter::Notify(const EnumValue& value) {
    auto v = ExtensionManager::Parse<kNOTIFY>(value);
    if (!v) return;
    if (*v == kNOTIFY::Off) {
        if (GetNode()->ActiveSelf()) {
            Hide();
            m_bWaitforSec = true;
        }
    } else {
        // Off leaves the flag alone when the layer was already hidden, so On does not raise a
        // portrait that nobody was looking at.
        if (m_bWaitforSec && !GetNode()->ActiveSelf()) Show();
        m_bWaitforSec = false;
    }
}

void UICharacter::DisposeObject() {
    m_Data = {};
    m_bWaitforSec = false;
    ZpObject::DisposeObject();
}
