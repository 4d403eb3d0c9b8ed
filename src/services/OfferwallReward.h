#pragma once
#include <functional>
#include <string>

// The lobby's offerwall reward: reports AdFreeCharge with `networkName` ("IronSource" or
// "Tapjoy") and raises the player's clovers by the credited amount on the game server.
// Use: IronSourceManager::Instance()->ShowOfferwall(OfferwallCloverReward("IronSource")).
std::function<void(int)> OfferwallCloverReward(std::string networkName);
