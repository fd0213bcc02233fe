/*
 * Animates and draws two opposite dots whose motion follows a given speed. SetRunning starts the
 * animation, whose messages reach DoTick through ListenToAnimation. DoTick advances the angle and
 * turns kStopping into kStopped, so ticks have to go on after SetRunning(false). DrawPanelSelf
 * only reads the state left by the last tick.
 */
#include "docview/controls/CSmartButtonRotor.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationTimedFunc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// While stopping, the dots keep 0.04^t of their size and step; below a tenth
// (after about 0.715 s) they are gone.
constexpr double kStopDecayBase = 0.04;
constexpr double kStopDecayEnd = 0.1;
constexpr double kRedrawAngle = 1e-6;

char const* const kKeyOrbital = "OrbitalSizeCoeff";
char const* const kKeyElectro = "ElectroSizeCoeff";

// Leaves the coefficient as it was when no finite number can be read from the entry; other values
// are brought into the range, so an ElectroSizeCoeff of 0.9 is read as 0.5.
void ReadCoeff(AKDictionary const& dictionary, char const* key, double low, double high, double* coeff)
{
    double value = 0.0;
    if (!dictionary.GetValue(AKString(key)).GetasFloat(&value, true) || !std::isfinite(value))
        return;
    *coeff = value <= low ? low : std::min(value, high);
}

void WriteCoeff(AKDictionary* dictionary, char const* key, double coeff)
{
    AKValue value;
    value.SetasFloat(coeff);
    dictionary->SetValue(AKString(key), value);
}

}  // namespace

CAppearSmartButtonRotor::CAppearSmartButtonRotor()
{
    fBorderShape = kLAppearShapeFullyRounded;
    fNormalFillColor = AGColor(0xffffffffu);
}

void CAppearSmartButtonRotor::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadCoeff(dictionary, kKeyOrbital, 0.1, 1.0, &fOrbitalSizeCoeff);
    ReadCoeff(dictionary, kKeyElectro, 0.01, 0.5, &fElectroSizeCoeff);
}

void CAppearSmartButtonRotor::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteCoeff(dictionary, kKeyOrbital, fOrbitalSizeCoeff);
    WriteCoeff(dictionary, kKeyElectro, fElectroSizeCoeff);
}

CSmartButtonRotor::CSmartButtonRotor(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, style)
{
    fDotPath.AddEllipseInRect(AGRect{0.0, 0.0, 16.0, 16.0}, true);
    // Must stay in the body: the base class receives a reference to fAppearence before that member
    // is built.
    UpdatePanelFromAppearence();
}

bool CSmartButtonRotor::SetRunning(bool running)
{
    if (running) {
        if (fState == kRunning)
            return false;
        fState = kRunning;
        // The new animation counts its seconds from zero again, so the last tick must too, or the
        // first step would be measured against the old run.
        fLastTick = 0.0;
        StartAnimation(
            new LAnimationTimedFunc(this, kCSmartRotorAnimID, kCSmartRotorAnimMsg, kLTimedFuncStandardInfinite), true);
        SetShouldRefresh();
        return true;
    }
    if (fState != kRunning)
        return false;
    fState = kStopping;
    return true;
}

bool CSmartButtonRotor::SetSpeed(double speed)
{
    // A NaN would pass through clamp and spoil the angle for good, as each tick adds to the last
    // one.
    if (fState == kStopping || std::isnan(speed))
        return false;
    speed = std::clamp(speed, -kCSmartRotorSpeedMax, kCSmartRotorSpeedMax);
    if (speed == fSpeed)
        return false;
    fSpeed = speed;
    if (fState != kStopped)
        SetShouldRefresh();
    return true;
}

void CSmartButtonRotor::DoTick(double t)
{
    if (fState == kStopped)
        return;
    // The logarithm flattens large steps, and a positive speed lowers the angle. With ticks 1/60 s
    // apart, speed 1 gives x = 0.052 and a step of -0.051, speed 8 gives 0.419 and -0.350.
    double const x = (t - fLastTick) * kPi * fSpeed;
    double d = (x > 0.0 ? -1.0 : (x < 0.0 ? 1.0 : 0.0)) * std::log1p(std::fabs(x));
    if (fState == kRunning) {
        // Moved on at each running tick, so the decay begins at the last tick before the stop.
        fStopStart = t;
        fAmplitude = 1.0;
        if (std::fabs(d) > kRedrawAngle)
            SetShouldRefresh();
    } else {
        double const e = std::pow(kStopDecayBase, t - fStopStart);
        if (e <= kStopDecayEnd) {
            fState = kStopped;
            if (LAnimation* animation = GetAnimationOfID(kCSmartRotorAnimID))
                animation->DeclareDead();
            SetShouldRefresh();
            return;
        }
        d *= e;
        fAmplitude = e;
        SetShouldRefresh();
    }
    fLastTick = t;
    // Keeps the angle in [0, 2 pi). For a negative sum the subtraction can give exactly 2 pi, as
    // when the sum is a whole number of turns, hence the last test.
    double const sum = fAngle + d;
    fAngle = sum >= 0.0 ? std::fmod(sum, kTwoPi) : kTwoPi - std::fmod(-sum, kTwoPi);
    if (fAngle >= kTwoPi)
        fAngle = 0.0;
}

void CSmartButtonRotor::ListenToAnimation(LAnimation*, LMessage const* message)
{
    if (message->code == kCSmartRotorAnimMsg)
        DoTick(message->x);
}

void CSmartButtonRotor::ListenToAppearenceChanged()
{
    fDotPath.Clear();
    fDotPath.AddEllipseInRect(AGRect{0.0, 0.0, 16.0, 16.0}, true);
    SetShouldRefresh();
}

void CSmartButtonRotor::DrawPanelSelf(AGLContext const& context) const
{
    if (fState == kStopped || !IsBigEnough())
        return;
    AGRect const& b = GetLocalBounds();
    double const w = b.x2 - b.x1;
    double const h = b.y2 - b.y1;
    double const cx = (b.x1 + b.x2) * 0.5;
    double const cy = (b.y1 + b.y2) * 0.5;
    // On a 40 x 40 panel with the default coefficients the orbit's radius is 19 and a running
    // dot's is 5. Only the dots shrink with fAmplitude, not the orbit.
    double const radius = w * 0.5 * fAppearence.fOrbitalSizeCoeff;
    double const dot = fAmplitude * fAppearence.fElectroSizeCoeff * std::min(w, h) * 0.5;
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(fAppearence.fNormalFillColor);
    double const dx = radius * std::cos(fAngle);
    double const dy = radius * std::sin(fAngle);
    for (int side : {1, -1}) {
        AGPoint const c{cx + side * dx, cy + side * dy};
        copy.DrawPath(fDotPath, AGRect{c.x - dot, c.y - dot, c.x + dot, c.y + dot}, false);
    }
}
