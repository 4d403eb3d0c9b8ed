#pragma once
#include <functional>
#include <string>

// Connects the story director and the game-server protocol to the advertisement and
// cross-promotion managers (banner, rewarded videos, the interstitial page, the rewarded
// promotions). Called once at start-up.
void InstallAdvertisementHooks();

// The lobby's offerwall reward: reports AdFreeCharge with `networkName` ("IronSource" or
// "Tapjoy") and raises the player's clovers by the credited amount on the game server.
// Use: IronSourceManager::Instance()->ShowOfferwall(OfferwallCloverReward("IronSource")).
std::function<void(int)> OfferwallCloverReward(std::string networkName);
