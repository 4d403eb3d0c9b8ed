#pragma once
#include "content/AssetBundleConstants.h"
#include "core/ZpObject.h"

// The start scene's start-up: brings the core up in a fixed order when created, shows the
// logo, and once the logo has gone sets up the services and pushes the first screens.
// ReadyToBundle is handed to the title screen, which runs it when the content packages are ready.
class Initialization : public ZpObject {
    NM_TYPE(Initialization)
public:
    AssetBundleConstants m_AssetBundle;

    // "useBundle", "bundleTargetDirectory": the settings asset of the scene.
    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void ReadyToStart();
    void ReadyToBundle();
    void DisposeObject() override {}
    // Leaving the game, however it is closed: the game goes to the background as a focus loss
    // takes it (the play time and the place in the story are saved), and frames of `_dt` run on
    // until those requests are answered, at most `_maxSeconds` of real time, so that they reach
    // a server that stops next. False when the time ran out first.
    static bool Leave(float _dt, double _maxSeconds);
    // True once ReadyToStart has pushed the run-long layers (tests, automation).
    bool IsStarted() const { return m_bStarted; }

private:
    void StartSequence();
    // ReadyToStart's steps once the authentication dependencies are checked (whatever the result).
    void StartServices();
    bool m_bStarted = false;
};
