#pragma once
#include "platform/StoreClient.h"

#include <cstdint>
#include <memory>

// Stand-in store of this machine: no money moves. Its sheet is a screen the game installs
// (Sheet); the player's answer there is the purchase. Without a sheet every purchase is
// cancelled. Transaction ids are "LOCAL-" plus 16 hexadecimal digits.
class LocalStore : public StoreClient {
public:
    using SheetAnswer = std::function<void(bool buy)>;
    std::function<void(const Product& product, SheetAnswer answer)> Sheet;

    void Purchase(const Product& product, std::function<void(const Result&)> done) override;

private:
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
