/*
 * Draws one mailbox row from its own copy of a mail and opens that mail when touched. The order
 * inside UpdateUI matters: UpdateRewards decides how wide the title and message may be, and only
 * then can FitOneLine cut them to that width. OnBtnShow waits for the server's answer, looks the
 * mail up again in the merged mailbox, and passes that record to the row and to a Detail popup.
 * UIMail reads the same copy through GetData and IsObtainAttachItem for its bulk actions.
 */
#include "screens/UIMailSlot.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/UIMailPopup.h"

#include <algorithm>
#include <cstdlib>

NM_REGISTER_COMPONENT(UIMailSlot);

namespace {
constexpr float kTEXT_WIDTH = 460;  // title and message with no attachment beside them
}

void UIMailSlot::OnCreate() {
    Node* n = GetNode();
    if (Node* s = n->Find("Icon")) m_SpriteOfIcon = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* l = n->Find("LabelTitle")) m_LabelOfTitle = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("LabelExpire")) m_LabelOfExpire = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("LabelMessage")) m_LabelOfMessage = Ref<UILabel>(l->GetComponent<UILabel>());
    m_RootOfReward = Ref<Node>(n->Find("Reward"));
    AddHandler("OnBtnShow", [this] { OnBtnShow(); });
}

void UIMailSlot::UpdateUI(const MAIL_DATA& data) {
    // Stored first because UpdateRewards reads m_MailData, not the argument.
    m_MailData = data;
    if (UILabel* l = m_LabelOfExpire.Get()) {
        bool shown = data.TYPE != kMAIL_TYPE::InApp;
        // Set both ways, since a reused row may have been left in the other state by its previous
        // mail.
        l->GetNode()->SetActive(shown);
        if (shown) l->SetText(MailText::RemainText(NetworkManager::Instance()->GetMailRemainTime(data)));
    }
    // The whole || is the condition: mail opened or claimed gets letter_11, mail with neither time
    // set gets letter_13.
    if (UISprite* s = m_SpriteOfIcon.Get()) s->spriteName = data.OPEN_DT != 0 || data.OBTAIN_DT != 0 ? "letter_11" : "letter_13";
    if (UILabel* l = m_LabelOfMessage.Get()) {
        // The first line only, fitted after the attachments took their room; the popup shows
        // the whole message.
        std::string first = data.MESSAGE.substr(0, data.MESSAGE.find('\n'));
        // Besides real line breaks, a message may hold a backslash followed by the letter n as
        // plain text. One that starts with that pair has an empty first line, so the label is
        // hidden.
        l->GetNode()->SetActive(!first.empty() && first.rfind("\\n", 0) != 0);
    }
    UpdateRewards();
    // Both fitted after the attachments took their room.
    if (UILabel* l = m_LabelOfTitle.Get()) FitOneLine(l, data.TITLE.substr(0, data.TITLE.find('\n')), "[000000]", "[-]");
    if (UILabel* l = m_LabelOfMessage.Get()) FitOneLine(l, data.MESSAGE.substr(0, data.MESSAGE.find('\n')));
    Show();
}

void UIMailSlot::FitOneLine(UILabel* label, std::string text, const std::string& open, const std::string& close) {
    // Callers have already cut at a real line break; this cuts at the written-out backslash and n.
    if (auto at = text.find("\\n"); at != std::string::npos) text.resize(at);
    // Tries a text by actually setting it on the label, then compares the bytes laid out with the
    // bytes of the text without markup. Fewer bytes laid out means some were dropped. The last
    // text tried stays on the label, so a successful try needs no further step.
    auto fits = [&](const std::string& t) {
        label->SetText(open + t + close);
        size_t shown = 0;
        for (const auto& line : label->Lines())
            for (const auto& seg : line.segments) shown += seg.text.size();
        return shown >= UILabel::StripMarkup(t).size();
    };
    if (fits(text)) return;
    // Cut at the last character that leaves room for the ellipsis, so the cut shows.
    while (!text.empty()) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();  // the character's first byte
        // Once the text is used up, the ellipsis alone is tried, and it stays on the label even if
        // it does not fit.
        if (fits(text + "…")) return;
    }
}

void UIMailSlot::UpdateRewards() {
    Node* root = m_RootOfReward.Get();
    if (!root) return;
    // Totals per item, in order of first appearance, as the popup adds them up.
    std::vector<std::pair<int, int>> totals;
    // Claimed mail leaves the totals empty, which hides every cell and the root below.
    if (IsObtainAttachItem())
        for (const auto& item : m_MailData.REWARD) {
            auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == item.INDEX; });
            if (it == totals.end()) totals.emplace_back(item.INDEX, item.QTY);
            else it->second += item.QTY;
        }
    const int cells = static_cast<int>(root->ChildCount());
    // Items beyond the number of cells are not drawn; the popup still lists them.
    const int shown = std::min<int>(cells, static_cast<int>(totals.size()));
    for (int c = 0; c < cells; ++c) {
        Node* cell = root->Find(std::to_string(c));
        if (!cell) continue;
        // Cell 0 is the rightmost: the first attachment takes the leftmost cell in use.
        const int k = shown - 1 - c;
        cell->SetActive(k >= 0);
        if (k < 0) continue;
        if (Node* i = cell->Find("Icon"))
            if (auto* s = i->GetComponent<UISprite>()) s->spriteName = "ITEM_" + std::to_string(totals[k].first);
        if (Node* q = cell->Find("LabelQTY"))
            if (auto* l = q->GetComponent<UILabel>())
                l->SetText(MailText::Format(TextManager::Instance()->GetBundleText(610008), {std::to_string(totals[k].second)}));
    }
    root->SetActive(shown > 0);
    // Title and message take the width the attachment cells leave.
    if (shown > 0)
        if (Node* last = root->Find(std::to_string(shown - 1))) {
            const float textLeft = -180, cellHalf = 28, gap = 10;
            // Measures from the text's left edge to the left edge of the leftmost cell in use,
            // less a gap. With the root at x 200 and that cell at -100, the width is 200 - 100 -
            // 28 - 10 + 180 = 242.
            const float width = root->localPosition.x + last->localPosition.x - cellHalf - gap - textLeft;
            for (UILabel* l : {m_LabelOfTitle.Get(), m_LabelOfMessage.Get()})
                if (l) l->SetDimensions(width, l->height);
        }
    // Restores the full width, which a reused row may have lost to its previous mail's
    // attachments.
    if (shown == 0)
        for (UILabel* l : {m_LabelOfTitle.Get(), m_LabelOfMessage.Get()})
            if (l) l->SetDimensions(kTEXT_WIDTH, l->height);
}

std::vector<std::pair<int, std::string>> UIMailSlot::ShownRewards() const {
    std::vector<std::pair<int, std::string>> list;
    Node* root = m_RootOfReward.Get();
    if (!root || !root->ActiveSelf()) return list;
    // Counts down because cell 0 is the rightmost, so the list comes out left to right.
    for (int c = static_cast<int>(root->ChildCount()) - 1; c >= 0; --c) {
        Node* cell = root->Find(std::to_string(c));
        if (!cell || !cell->ActiveSelf()) continue;
        auto* s = cell->Find("Icon")->GetComponent<UISprite>();
        auto* l = cell->Find("LabelQTY")->GetComponent<UILabel>();
        // Skips the five characters of "ITEM_", so "ITEM_12" yields 12.
        list.emplace_back(std::atoi(s->spriteName.c_str() + 5), l->GetText());
    }
    return list;
}

bool UIMailSlot::IsObtainAttachItem() const { return m_MailData.OBTAIN_DT == 0 && !m_MailData.REWARD.empty(); }

void UIMailSlot::OnBtnShow() {
    // The merge redraws the mailbox and may hand this slot another mail, so the answer is
    // matched by id against the merged mailbox.
    int64_t id = m_MailData.MAIL_ID;
    Ref<UIMailSlot> self(this);
    NetworkManager::Instance()->ReqOpenMail(m_MailData, [self, id] {
        const MAIL_DATA* mail = nullptr;
        for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
            if (m.MAIL_ID == id) mail = &m;
        // Mail that is no longer in the mailbox opens nothing.
        if (!mail) return;
        // Copied because the popup's callback keeps it, while the pointer holds only as long as
        // the mailbox is unchanged.
        MAIL_DATA opened = *mail;
        // The row is redrawn only if it still holds this mail; the popup opens either way.
        if (UIMailSlot* slot = self.Get(); slot && slot->GetData().MAIL_ID == id) slot->UpdateUI(opened);
        GameManager::Instance()->Push<UIMailPopup>(
            [opened](UIMailPopup* popup) {
                if (popup) popup->UpdateUI(UIMailPopup::kSTATE::Detail, {opened});
            },
            Constants::kPREFAB_UI_MAIL_POPUP);
    });
}

void UIMailSlot::DisposeObject() {
    ZpObject::DisposeObject();
    // The push comes last, as the pool may give this row to another mail from then on.
    PoolManager::Instance()->Push<UIMailSlot>(this);
}
