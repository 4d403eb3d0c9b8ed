/*
 * Presents one side story in either a buy view or a play view, and carries out the chosen action.
 * The opener supplies the list actions and then calls UpdateBuyUI or UpdatePlayUI, which store the
 * row that the button handlers read later. Buying goes through a confirmation and a network
 * request, and its completion switches the popup to the play view. Playing first settles any other
 * unfinished side story, then starts the script, hides the lobby and closes the popup.
 */
#include "screens/UISideStoryPopup.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/SideStoryText.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UISideStoryPopup);

namespace {
// A missing node gives an empty Ref instead of a failure, which is why the code that uses these
// widgets tests Get() first.
template <class T>
Ref<T> WidgetAt(Node* root, std::string_view path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
void SetActive(const Ref<Node>& node, bool active) {
    if (Node* n = node.Get()) n->SetActive(active);
}
}  // namespace

void UISideStoryPopup::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_SpriteOfThumbnail = WidgetAt<UISprite>(n, "Root/Thumbnail");
    m_LabelOfNo = WidgetAt<UILabel>(n, "Root/LabelNo");
    m_LabelOfTitle = WidgetAt<UILabel>(n, "Root/LabelTitle");
    m_LabelOfDesc = WidgetAt<UILabel>(n, "Root/LabelDesc");
    m_LabelOfPrice = WidgetAt<UILabel>(n, "Root/BtnBuy/LabelPrice");
    m_RootOfPlayButton = Ref<Node>(n->Find("Root/BtnPlay"));
    m_RootOfBuyButton = Ref<Node>(n->Find("Root/BtnBuy"));
    m_PlayIcon = Ref<Node>(n->Find("Root/IconPlay"));
    m_UnlockIcon = Ref<Node>(n->Find("Root/IconUnlock"));
    AddHandler("OnBtnBuy", [this] { OnBtnBuy(); });
    AddHandler("OnBtnPlay", [this] { OnBtnPlay(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
}

void UISideStoryPopup::UpdateCommonUI(const DIRECTION_SEQ_DATA& data) {
    // Kept for the buttons: OnBtnBuy, OnBtnPlay and Play take the price and index from here, so
    // one of the two views must be set before a press means anything.
    m_Data = data;
    const TextManager* tm = TextManager::Instance();
    if (UILabel* l = m_LabelOfNo.Get())
        l->SetText(MailText::Format(tm->GetBundleText(623102), {SideStoryText::SceneNumber(data.SCEN_NUMBER)}));
    if (UILabel* l = m_LabelOfTitle.Get()) l->SetText(tm->GetBundleText(SideStoryText::Code("6310", data.SCEN_NUMBER)));
    if (UILabel* l = m_LabelOfDesc.Get()) l->SetText(tm->GetBundleText(SideStoryText::Code("6320", data.SCEN_NUMBER)));
    if (UISprite* s = m_SpriteOfThumbnail.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/SideStory", ".prefab");
        // The plain file name is the sprite here, while the list's slots add a suffix for bought
        // or not bought.
        s->spriteName = data.DIRECTION_FILE;
    }
}

// Sets all four nodes, not just the ones it shows, because the same popup can change views;
// UpdatePlayUI is the exact mirror and runs on this instance after a purchase.
void UISideStoryPopup::UpdateBuyUI(const DIRECTION_SEQ_DATA& data) {
    UpdateCommonUI(data);
    if (UILabel* l = m_LabelOfPrice.Get()) l->SetText(std::to_string(data.QTY));
    SetActive(m_RootOfBuyButton, true);
    SetActive(m_UnlockIcon, true);
    SetActive(m_RootOfPlayButton, false);
    SetActive(m_PlayIcon, false);
}

void UISideStoryPopup::UpdatePlayUI(const DIRECTION_SEQ_DATA& data) {
    UpdateCommonUI(data);
    SetActive(m_RootOfPlayButton, true);
    SetActive(m_PlayIcon, true);
    SetActive(m_RootOfBuyButton, false);
    SetActive(m_UnlockIcon, false);
}

void UISideStoryPopup::OnBtnBuy() {
    // The key balance is checked against QTY before any confirmation is offered, so a player who
    // is short never reaches the request.
    if (!DataManager::Instance()->HasItem(Constants::kITEM_KEY, m_Data.QTY, true)) return;
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) {
        Log::Error("UISideStoryPopup::OnBtnBuy", "no common popup to confirm the purchase");
        return;
    }
    const TextManager* tm = TextManager::Instance();
    std::string title = m_LabelOfTitle.Get() ? m_LabelOfTitle->GetText() : "";
    // The handlers below run after this method has returned, so they work on a copy of the row and
    // on a Ref that can be tested, not on a raw this.
    DIRECTION_SEQ_DATA data = m_Data;
    Ref<UISideStoryPopup> self(this);
    popup->UpdateUI(MailText::Format(tm->GetBundleText(51002), {title}));
    popup->ShowPrice(Constants::kITEM_KEY, data.QTY);
    // The bought action is captured by value, so the list still gets redrawn when the purchase
    // completes after this popup has gone. Only the switch to the play view needs the popup
    // itself.
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [self, data, bought = m_OnBought] {
        NetworkManager::Instance()->ReqBuySideStory(data.INDEX, data.QTY, [self, data, bought] {
            if (bought) bought();
            if (UISideStoryPopup* me = self.Get()) me->UpdatePlayUI(data);
        });
    });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
}

void UISideStoryPopup::OnBtnPlay() {
    // An index of 0 means no side story is in progress. With 12 in progress, choosing 12 plays at
    // once, while choosing 15 asks for confirmation first.
    int unfinished = DataManager::Instance()->UserData().SIDE_FOLLOWING.INDEX;
    if (unfinished == 0 || unfinished == m_Data.INDEX) {
        Play();
        return;
    }
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) {
        Log::Error("UISideStoryPopup::OnBtnPlay", "no common popup to warn about the unfinished side story");
        return;
    }
    Ref<UISideStoryPopup> self(this);
    popup->UpdateUI(51030, true);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [self] {
        UISideStoryPopup* me = self.Get();
        if (!me) return;
        // The old progress is dropped only after the player confirms, and before Play starts the
        // new story; cancelling leaves it untouched.
        DataManager::Instance()->MutableUserData().SIDE_FOLLOWING.Clear();
        me->Play();
    });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
}

void UISideStoryPopup::Play() {
    // When the script doesn't start, the popup stays open and the lobby stays as it was.
    if (!ScriptManager::Instance()->PlaySideStory(m_Data.INDEX)) return;
    GameManager* gm = GameManager::Instance();
    if (ZpObject* lobby = gm->FindTypeName("UILobby")) lobby->Hide();
    // Copied out while the popup is still on the stack, so that no member is read after the Pop
    // below. The list's action then runs last, with this popup already removed.
    std::function<void()> played = m_OnPlay;
    gm->Pop<UISideStoryPopup>();
    if (played) played();
}

void UISideStoryPopup::OnBtnClose() { GameManager::Instance()->Pop<UISideStoryPopup>(); }

void UISideStoryPopup::OnEscapeEvent() { OnBtnClose(); }

bool UISideStoryPopup::IsBuyShown() const {
    Node* r = m_RootOfBuyButton.Get();
    return r && r->ActiveSelf();
}

bool UISideStoryPopup::IsPlayShown() const {
    Node* r = m_RootOfPlayButton.Get();
    return r && r->ActiveSelf();
}
