/*
 * Picks promoted applications from a bundled list, opens their pages and requests the reward for
 * them. Applications already rewarded are kept in m_CompleteScheme in the escaped form made by
 * EscapeURL, and HasReward, AddRewarded and ReqReward share that form as their key. OpenPromotion
 * waits for the game to regain focus before it calls back, while m_ListOfPending keeps a second
 * request for the same application from going out.
 */
#include "services/CrossPromotionManager.h"

#include "core/GameManager.h"
#include "core/UtilManager.h"
#include "engine/Application.h"
#include "engine/Random.h"
#include "net/NetworkManager.h"
#include "services/AndroidManager.h"

#include <algorithm>
#include <cctype>

void CrossPromotionManager::Initialization(kBUNDLE _bundle, const std::string& _fileName, const std::string& _extension) {
    m_List = UtilManager::Instance()->ParseToBundleData<BASE_AD_DATA>(_bundle, _fileName, _extension);
}

bool CrossPromotionManager::IsInstalled(const std::string& _scheme) { return AndroidManager::Instance()->IsInstalled(_scheme); }

// Promotions that can still earn a reward: neither rewarded before nor installed now. The entries
// are copied, so the result does not depend on m_List.
std::vector<BASE_AD_DATA> CrossPromotionManager::GetAvailableList() const {
    std::vector<BASE_AD_DATA> out;
    for (const BASE_AD_DATA& d : m_List)
        if (!HasReward(d.AOS_SCHEME) && !IsInstalled(d.AOS_SCHEME)) out.push_back(d);
    return out;
}

// Unlike GetAvailableList, this ignores earlier rewards, so a rewarded application that is no
// longer installed can be drawn again.
std::optional<BASE_AD_DATA> CrossPromotionManager::RandomNotInstalledData() const {
    std::vector<const BASE_AD_DATA*> candidates;
    for (const BASE_AD_DATA& d : m_List)
        if (!IsInstalled(d.AOS_SCHEME)) candidates.push_back(&d);
    if (candidates.empty()) return std::nullopt;
    // The size is passed as the upper bound, so this relies on Range excluding it; with three
    // candidates the index is 0, 1 or 2.
    return *candidates[Random::Range(0, static_cast<int>(candidates.size()))];
}

// m_CompleteScheme holds escaped names, so the scheme is escaped before the search; comparing it
// raw would miss any name containing a dot.
bool CrossPromotionManager::HasReward(const std::string& _scheme) const {
    std::string key = EscapeURL(_scheme);
    return std::find(m_CompleteScheme.begin(), m_CompleteScheme.end(), key) != m_CompleteScheme.end();
}

void CrossPromotionManager::AddRewarded(const std::string& _scheme) {
    std::string key = EscapeURL(_scheme);
    if (std::find(m_CompleteScheme.begin(), m_CompleteScheme.end(), key) == m_CompleteScheme.end()) m_CompleteScheme.push_back(key);
}

// The keys of the node are taken as already escaped and stored unchanged; escaping them again
// would turn "%2E" into "%252E" and HasReward would no longer match. Only the keys matter, the
// values are not read.
void CrossPromotionManager::AddRewarded(const Json* _node) {
    if (!_node || !_node->is_object()) return;
    for (auto it = _node->begin(); it != _node->end(); ++it)
        if (std::find(m_CompleteScheme.begin(), m_CompleteScheme.end(), it.key()) == m_CompleteScheme.end())
            m_CompleteScheme.push_back(it.key());
}

void CrossPromotionManager::ParseToCrossPromotion(const Json* _node) { AddRewarded(_node); }

// Keeps letters, digits, '-' and '_' and writes other bytes as '%' with two uppercase hex digits,
// so "com.foo_bar" becomes "com%2Efoo_bar".
std::string CrossPromotionManager::EscapeURL(std::string_view _url) {
    static const char* kHEX = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps bytes above 127 positive, as isalnum and the table index below require.
    for (unsigned char c : _url) {
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(c);
        else if (c == ' ') out += "%2B";  // "+", itself then escaped
        else if (c == '.') out += "%2E";
        else {
            out += '%';
            // High half first, then the low half: '/' is 0x2F and gives "%2F".
            out += kHEX[c >> 4];
            out += kHEX[c & 15];
        }
    }
    return out;
}

void CrossPromotionManager::OpenPromotion(const BASE_AD_DATA& _data, std::function<void()> _callback) {
    // Removes the handler of an earlier promotion, so at most one waits for focus; the earlier
    // callback is replaced without being called.
    ReleaseFocus();
    m_RewardCallback = std::move(_callback);
    Ref<CrossPromotionManager> self(this);
    m_FocusId = GameManager::Instance()->AddApplicationFocusEvent([self](bool focus) {
        CrossPromotionManager* me = self.Get();
        // Losing focus as the page opens also raises this event and is ignored; only the return to
        // the game counts.
        if (!me || !focus) return;
        // Released before the callback runs, so a callback that opens another promotion keeps its
        // new registration.
        me->ReleaseFocus();
        if (auto callback = std::exchange(me->m_RewardCallback, nullptr)) callback();
    });
    // Opened last, once the handler is in place to notice the player's return.
    Application::OpenURL(_data.AOS_URL);
}

bool CrossPromotionManager::ReqReward(const BASE_AD_DATA& _data, std::function<void()> _callback) {
    std::string key = EscapeURL(_data.AOS_SCHEME);
    // False means no request was sent and _callback will not be called: the scheme is empty,
    // already rewarded, or still waiting for an answer.
    if (_data.AOS_SCHEME.empty() || HasReward(_data.AOS_SCHEME) || m_ListOfPending.count(key)) return false;
    m_ListOfPending.insert(key);
    Ref<CrossPromotionManager> self(this);
    NetworkManager::Instance()->ReqCrossPromotionReward(key, _data.AOS_SCHEME, _data.ITEM_CODE, _data.ITEM_QTY,
                                                        [self, key, callback = std::move(_callback)] {
                                                            // The pending mark needs the manager to be alive,
                                                            // but the caller's callback runs either way.
                                                            if (CrossPromotionManager* me = self.Get()) me->m_ListOfPending.erase(key);
                                                            if (callback) callback();
                                                        });
    return true;
}

// Can be called repeatedly, since the id is cleared afterwards. HasInstance keeps this from
// reaching for a GameManager that is already gone, which matters when called from OnDestroy.
void CrossPromotionManager::ReleaseFocus() {
    if (m_FocusId && GameManager::HasInstance()) GameManager::Instance()->RemoveApplicationFocusEvent(*m_FocusId);
    m_FocusId.reset();
}

void CrossPromotionManager::OnDestroy() { ReleaseFocus(); }
