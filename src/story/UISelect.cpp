/*
 * Shows a group of choices as text buttons or as one picture choice, and carries the taken choice
 * to ScriptManager. UpdateUI clears the last group, asks GetSelectType for the kind and fills the
 * layer from the pools; for text, the ShowSelect routine then brings the buttons in and starts the
 * timer of a timed group. Text slots and the timer talk back through Notify, while a picture calls
 * OnSelected, which runs the choice as a ChoiceTransaction. The ways out share ReleaseAll, which
 * ends the transaction and the routine before the slots go back to the pool.
 */
#include "story/UISelect.h"

#include "core/Constants.h"
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "story/ChoiceKind.h"
#include "story/ReadLineRecord.h"
#include "story/ScriptManager.h"
#include "story/UICharacter.h"
#include "story/UIScript.h"
#include "story/UISelectText.h"
#include "story/UISelectTimer.h"

NM_REGISTER_COMPONENT(UISelect);

UISelect::kTYPE UISelect::GetSelectType(const std::vector<SELECT_DATA>& rows) { return ChoiceKind::Of(rows); }

void UISelect::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    Node* bg = n->Find("BG");
    m_SpriteOfBG = Ref<UISprite>(bg ? bg->GetComponent<UISprite>() : nullptr);
    m_RootOfSelect = Ref<Node>(n->Find("Root"));
    // A prefab without a Root node still works: the buttons then hang on the layer itself.
    if (!m_RootOfSelect) m_RootOfSelect = Ref<Node>(n);
    PoolManager* pool = PoolManager::Instance();
    if (!pool->HasType<UISelectText>()) pool->Create<UISelectText>(Constants::kPREFAB_UI_SELECT_TEXT, 0);
    if (!pool->HasType<UISelectImage>()) pool->Create<UISelectImage>(Constants::kPREFAB_UI_SELECT_IMAGE, 0);
    // A story layer, not a screen of its own: it never becomes the top layer.
    TopCheckable = false;
}

void UISelect::UpdateUI(int, const std::vector<SELECT_DATA>& rows) {
    ReadLineRecord::Instance()->StopSkipping();  // skipping never makes a choice
    // The layer is reused between choices, so slots, timer, routine and transaction of the last
    // group must go before new ones are made.
    ReleaseAll();
    Show();
    m_Type = GetSelectType(rows);
    PoolManager* pool = PoolManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (m_Type == kTYPE::Image) {
        if (UISprite* bg = m_SpriteOfBG.Get()) bg->GetNode()->SetActive(true);
        UISelectImage* image = pool->Pop<UISelectImage>(GetNode());
        if (!image) {
            Log::Error("UISelect::UpdateUI", "no picture choice template");
            return;
        }
        m_SelectImage = Ref<UISelectImage>(image);
        // The callback holds a reference it can check, not a bare this, so a touch that arrives
        // after the layer is gone does nothing.
        Ref<UISelect> self(this);
        image->UpdateUI(rows, [self](UISelectImage* img, const SELECT_DATA& row) {
            if (UISelect* me = self.Get()) me->OnSelected(img, row);
        });
        // A picture choice takes the screen from the talk box and the characters. Close sends the
        // matching On notifications; Hide alone does not.
        gm->Notify<UIScript>(UIScript::kNOTIFY::Off);
        gm->Notify<UICharacter>(UICharacter::kNOTIFY::Off);
        return;
    }
    if (UISprite* bg = m_SpriteOfBG.Get()) bg->GetNode()->SetActive(false);
    for (size_t i = 0; i < rows.size(); ++i) {
        UISelectText* slot = pool->Pop<UISelectText>(m_RootOfSelect.Get());
        if (!slot) break;
        slot->UpdateUI(rows[i]);
        // Buttons stay untouchable until ShowSelect has seen every entrance finish, so a touch
        // meant to advance the text cannot take a choice.
        slot->SetTouchable(false);
        slot->SetCloseGroup([] { GameManager::Instance()->Notify<UISelect>(kNOTIFY::Dispose); });
        // Stable paths for scripts and tests: UISelect/Root/Option1 is the top row.
        slot->GetNode()->SetName("Option" + std::to_string(i + 1));
        // Counted up from the bottom, so the last row stays at -440 however many rows there are.
        // Three rows stand at y -240, -340 and -440.
        slot->GetNode()->localPosition = {kSELECT_POS_X, kSELECT_BOTTOM_POS + static_cast<float>(rows.size() - 1 - i) * kSELECT_CELL_SIZE, 0};
        m_ListOfSelect.push_back(slot);
    }
    m_ShowRoutine = StartRoutine(ShowSelect());
}

// Entrances start 0.25 seconds apart, so with three buttons the third starts after 0.5 seconds and
// a timed group's timer is pushed after 0.75. The routine walks m_ListOfSelect across its waits,
// which is why ReleaseAll stops it before emptying the list.
Routine UISelect::ShowSelect() {
    for (UIBaseSelectSlot* slot : m_ListOfSelect) {
        slot->PlayEntrance();
        co_await WaitForSeconds{kSELECT_ANIMATION_DELAY};
    }
    if (m_Type == kTYPE::TimeAttack) {
        GameManager::Instance()->Push<UISelectTimer>(Constants::kPREFAB_UI_SELECT_TIMER);
        // The time runs out right above the buttons, where the reader is looking.
        UISelectTimer* timer = GameManager::Instance()->GetObject<UISelectTimer>();
        if (timer)
            timer->SetActions([] { GameManager::Instance()->Notify<UISelect>(kNOTIFY::ShakeOn); },
                              [] { GameManager::Instance()->Notify<UISelect>(kNOTIFY::TimeOut); });
        Node* bar = timer ? timer->GetNode()->Find("Root") : nullptr;
        if (bar && !m_ListOfSelect.empty()) {
            Vector3 first = m_ListOfSelect.front()->GetNode()->WorldPosition();
            // Half a cell plus the gap puts the bar 50 + 14 = 64 above the first button's
            // position, centred on x 0.
            bar->SetWorldPosition({0, first.y + kSELECT_CELL_SIZE / 2 + kTIMER_GAP, first.z});
        }
    }
    // The delay above only spaces the starts; the last entrances may still be playing, so this
    // waits for all of them.
    co_await WaitUntil{[this] {
        for (UIBaseSelectSlot* slot : m_ListOfSelect)
            if (slot->IsEntering()) return false;
        return true;
    }};
    for (UIBaseSelectSlot* slot : m_ListOfSelect) slot->SetTouchable(true);
    // Marks the routine as ended, so that ReleaseAll does not try to stop it.
    m_ShowRoutine = 0;
}

void UISelect::Notify(const EnumValue& value) {
    auto v = ExtensionManager::Parse<kNOTIFY>(value);
    if (!v) return;
    switch (*v) {
        case kNOTIFY::Dispose: Close(); break;
        case kNOTIFY::TimeOut: OnTimeOut(); break;
        case kNOTIFY::ShakeOn:
            for (UIBaseSelectSlot* slot : m_ListOfSelect) slot->StartShake();
            break;
    }
}

void UISelect::FinishDirection() { Close(); }

void UISelect::Close() {
    EnableDirection = false;
    // Tested before Hide, because ReleaseAll clears m_SelectImage and the talk box and characters
    // would then stay off.
    if (m_SelectImage) {
        GameManager* gm = GameManager::Instance();
        gm->Notify<UIScript>(UIScript::kNOTIFY::On);
        gm->Notify<UICharacter>(UICharacter::kNOTIFY::On);
    }
    Hide();
}

void UISelect::Hide() {
    ReleaseAll();
    ZpLayer::Hide();
}

// Can be called with nothing shown: each part is checked or may be empty. UpdateUI uses it before
// a new group and Hide uses it on the way out.
void UISelect::ReleaseAll() {
    m_Choice.End();
    if (m_ShowRoutine) StopRoutine(m_ShowRoutine);
    m_ShowRoutine = 0;
    PoolManager* pool = PoolManager::Instance();
    if (UISelectImage* image = m_SelectImage.Get()) {
        image->DisposeObject();
        pool->Push<UISelectImage>(image);
    }
    m_SelectImage = Ref<UISelectImage>();
    for (UIBaseSelectSlot* slot : m_ListOfSelect) {
        slot->DisposeObject();
        if (auto* text = dynamic_cast<UISelectText*>(slot)) pool->Push<UISelectText>(text);
    }
    m_ListOfSelect.clear();
    GameManager* gm = GameManager::Instance();
    if (gm->HasKey<UISelectTimer>()) gm->Pop<UISelectTimer>();
}

void UISelect::OnTimeOut() {
    // A picture choice keeps this list empty, and front() below needs at least one slot.
    if (m_ListOfSelect.empty()) return;
    DataManager* dm = DataManager::Instance();
    // Gathers the rows that are free or that HasRoundSelect already reports as held, and draws one
    // at random. With a free row, a paid row not held and a paid row held, the draw is between the
    // first and the third. If none qualifies, the top row is used.
    std::vector<UIBaseSelectSlot*> open;
    for (UIBaseSelectSlot* slot : m_ListOfSelect)
        if (!ChoiceKind::IsPaid(slot->Data()) || dm->HasRoundSelect(slot->Data().SELECT_INDEX)) open.push_back(slot);
    UIBaseSelectSlot* pick = open.empty() ? m_ListOfSelect.front() : open[static_cast<size_t>(Random::Range(0, static_cast<int>(open.size())))];
    // Goes through the slot's own button handler, so a timed-out choice is processed by the slot
    // like a pressed one.
    pick->OnBtn();
}

void UISelect::OnSelected(UISelectImage* image, const SELECT_DATA& _row) {
    if (!ScriptManager::HasInstance() || !image) return;
    const SELECT_DATA row = _row;  // closing returns the picture choice, which forgets its rows
    Ref<UISelect> self(this);
    Ref<UISelectImage> img(image);
    int selectIndex = row.SELECT_INDEX;
    // The side is worked out now and captured with the index, since the later steps cannot count
    // on the picture choice still holding these rows.
    UISelectImage::Side side = image->Data(UISelectImage::Side::Left).SELECT_INDEX == selectIndex ? UISelectImage::Side::Left
                                                                                                  : UISelectImage::Side::Right;
    ChoiceTransaction::Steps steps;
    steps.placement = kAD::Select;
    // The choice may close (and the picture choice return to the pool) while a step waits.
    steps.offered = [self, img, selectIndex, side] {
        UISelectImage* shown = img.Get();
        // Comparing the index as well as the reference matters because the picture choice is
        // pooled: the same object may by then show another group.
        return self.Get() && self.Get()->m_SelectImage && shown && shown->Data(side).SELECT_INDEX == selectIndex;
    };
    steps.purchased = [selectIndex] {
        SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Purchase);
        if (ScriptManager::HasInstance()) ScriptManager::Instance()->SelectImgPurchaseAnalytics(selectIndex);
    };
    steps.bought = [img, side] { img.Get()->UpdateSide(side); };
    steps.chosen = [selectIndex] { ScriptManager::Instance()->SelectImgChoiceAnalytics(selectIndex); };
    // Captures its own copy of the row, so the branch data survives the picture choice being
    // released by Close.
    steps.take = [self, row] {
        self.Get()->CheckAchievements();
        self.Get()->TakeImage(row);
    };
    m_Choice.Touch(row, std::move(steps));
}

// Records the choice, closes the layer and only then moves the story to the branch. Closing after
// SelectIndex could take down whatever the branch has just put on this layer.
void UISelect::TakeImage(const SELECT_DATA& row) {
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, row.QTY != 0 ? kSOUND_EFFECT::pricechoice : kSOUND_EFFECT::Choice);
    ScriptManager* sm = ScriptManager::Instance();
    sm->AddSelect(row.SELECT_INDEX);
    Close();
    sm->SelectIndex(row.INDEX_BUTTON, row.DIR_INDEX);
}

// The report hook is optional, and without it nothing is counted. The second achievement compares
// with at least, so a selected count above the total still qualifies.
void UISelect::CheckAchievements() {
    auto& report = NetworkManager::GetHooks().reportAchievement;
    if (!report) return;
    report(kACHIEVEMENT::MomentOfChoice_1);
    if (DataManager::Instance()->GetSelectedImageCount() >= ScriptManager::Instance()->GetImageSelectCount())
        report(kACHIEVEMENT::MomentOfChoice_2);
}
