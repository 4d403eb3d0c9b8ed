#pragma once
#include "engine/meta/Json.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The prices and rewards of one content version, read from its tables ("VALUE", "SHOP",
// "INVESTIGATE_JOURNAL", "DIRECTION_SEQ", "ENDING_SEQ", "SELECT", "ADS"): what the server
// judges every count change of an update by. Immutable once made; shared between requests.
class EconomyRules {
public:
    struct Item {
        int code = 0;
        int64_t qty = 0;
        bool operator==(const Item&) const = default;
    };
    struct Product {
        std::vector<Item> items;
        int maxPurchase = 0;  // 0 = without limit
        bool follow = false;  // a follow entry: delivered without a store receipt
    };

    // `tables`: table name -> JSON array of rows. Missing tables give no prices and no rewards.
    static std::shared_ptr<const EconomyRules> FromTables(const std::map<std::string, Json>& tables);
    // The tables inside a content version's "scripts" package; null with `error` when unreadable.
    static std::shared_ptr<const EconomyRules> FromPackage(const std::filesystem::path& package, std::string& error);
    // The tables as plain JSON files NAME.json in `dir` (a content source tree).
    static std::shared_ptr<const EconomyRules> FromFolder(const std::filesystem::path& dir, std::string& error);

    std::optional<int64_t> Value(int index) const;
    std::optional<int64_t> SideStoryPrice(int index) const;  // keys
    std::optional<int64_t> ChoicePrice(int selectIndex) const;  // clovers; only choices that cost some
    const Product* ProductOf(int aosId) const;
    std::optional<Item> JournalReward(int step) const;
    int JournalSteps() const { return static_cast<int>(m_Journal.size()); }
    // The reward of the promotion whose escaped package name is `key`.
    std::optional<Item> PromotionReward(const std::string& key) const;
    // An ending whose picture can be shared for a reward.
    bool IsShareable(int index) const { return m_Shareable.count(index) > 0; }

    // The package name as the client escapes it for its record's keys.
    static std::string EscapeScheme(const std::string& scheme);

private:
    std::map<int, int64_t> m_Value;
    std::map<int, int64_t> m_SideStory;
    std::map<int, int64_t> m_Choice;
    std::map<int, Product> m_Product;
    std::map<int, Item> m_Journal;
    std::map<std::string, Item> m_Promotion;
    std::map<int, bool> m_Shareable;
};
