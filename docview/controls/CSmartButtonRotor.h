#pragma once

// CSmartButtonRotor: two dots orbiting the panel's centre while a player
// runs, at a speed that follows the player's speed; when it stops the dots
// shrink and slow down for about 0.7 s, then vanish. Purely decorative.
// Message thread only.

#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

constexpr LAnimID kCSmartRotorAnimID = LFourCC("ARTi");
constexpr unsigned int kCSmartRotorAnimMsg = LFourCC("ARTm");
constexpr double kCSmartRotorSpeedMax = 8.0;

// The rotor's record: round, white dots, with the orbit's diameter as a
// fraction of the panel ("OrbitalSizeCoeff") and the dots' radius as a
// fraction of half its smaller side ("ElectroSizeCoeff").
class CAppearSmartButtonRotor : public LAppearBase
{
public:
    CAppearSmartButtonRotor();
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    double fOrbitalSizeCoeff = 0.95;
    double fElectroSizeCoeff = 0.25;
};

class CSmartButtonRotor : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    enum State { kStopped = 0, kRunning = 1, kStopping = 2 };

    CSmartButtonRotor(LPanel* parent, AKString const& style);

    // True when the state changed.
    bool SetRunning(bool running);
    // Ignored while stopping; kept in [-8, 8].
    bool SetSpeed(double speed);

    int GetRunningState() const { return fState; }
    double GetSpeed() const { return fSpeed; }
    double GetAngle() const { return fAngle; }
    double GetAmplitude() const { return fAmplitude; }

    // One tick at t seconds since the animation began (what the animation's
    // messages carry).
    void DoTick(double t);

    void ResizePanelSelf() override {}
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToAppearenceChanged() override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    int fState = kStopped;
    double fSpeed = 1.0;
    double fLastTick = 0.0;
    double fStopStart = 0.0;
    double fAngle = 0.0;
    double fAmplitude = 0.0;
    AGLPath fDotPath;
    CAppearSmartButtonRotor fAppearence;
};
