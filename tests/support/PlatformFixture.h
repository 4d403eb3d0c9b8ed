/*
 * Swaps the platform's services for scripted doubles around each test, so a test drives sign-in,
 * analytics and host calls by hand. Set-up builds the doubles, keeps a plain pointer to each and
 * hands ownership to PlatformServices, while a listener on OnConnect collects each value it raises
 * into `busy`, in order.
 */
#pragma once
#include "net/FirebaseManager.h"
#include "platform/PlatformServices.h"
#include "support/GameFixture.h"
#include "support/ScriptedPlatform.h"

// GameFixture with scripted platform services installed; each test gets fresh ones.
class PlatformFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        PlatformServices::Reset();
        // OnConnect is static and outlasts a fixture, so handlers left by an earlier test are
        // dropped first.
        FirebaseManager::OnConnect.Clear();
        auto a = std::make_unique<ScriptedAccountService>();
        auto g = std::make_unique<ScriptedGoogleService>();
        auto f = std::make_unique<ScriptedFacebook>();
        auto t = std::make_unique<ScriptedTwitter>();
        auto an = std::make_unique<ScriptedAnalytics>();
        auto h = std::make_unique<ScriptedHost>();
        // Taken before the moves below, which leave the unique_ptrs null.
        account = a.get(), google = g.get(), facebook = f.get(), twitter = t.get(), analytics = an.get(), host = h.get();
        PlatformServices::SetAccount(std::move(a));
        PlatformServices::SetGoogle(std::move(g));
        PlatformServices::SetFacebook(std::move(f));
        PlatformServices::SetTwitter(std::move(t));
        PlatformServices::SetAnalytics(std::move(an));
        PlatformServices::SetHost(std::move(h));
        busy.clear();
        m_BusyId = FirebaseManager::OnConnect.Add([this](bool b) { busy.push_back(b); });
    }
    void TearDown() override {
        // Goes first because the handler captures this fixture.
        FirebaseManager::OnConnect.Clear();
        GameFixture::TearDown();
        PlatformServices::Reset();
    }

public:
    ScriptedAccountService* account = nullptr;
    ScriptedGoogleService* google = nullptr;
    ScriptedFacebook* facebook = nullptr;
    ScriptedTwitter* twitter = nullptr;
    ScriptedAnalytics* analytics = nullptr;
    ScriptedHost* host = nullptr;
    std::vector<bool> busy;

private:
    Event<bool>::Id m_BusyId = 0;
};
