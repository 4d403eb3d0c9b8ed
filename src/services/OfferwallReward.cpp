/*
 * Builds an offerwall's credit callback, which owns the network's name, reports the amount to
 * analytics and then requests the clovers from the game server.
 */
#include "services/OfferwallReward.h"

#include "core/Constants.h"
#include "net/NetworkManager.h"
#include "services/AnalyticsManager.h"

std::function<void(int)> OfferwallCloverReward(std::string networkName) {
    return [networkName = std::move(networkName)](int reward) {
        AnalyticsManager::Instance()->AdFreeCharge(networkName, reward);
        NetworkManager::Instance()->ReqOfferwallReward(Constants::kITEM_CLOVER, reward);
    };
}
