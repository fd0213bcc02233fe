#pragma once

// The constant sound that the level tests pull through the C-style
// interface, block by block as a host does: the rate and block of the
// pulls, the sound's level and length, the fade-in of a player that starts
// (Engine.BornFadeDuration) and how near the level a frame must stay.

namespace constantsound {

constexpr double kRate = 48000.0;
constexpr unsigned int kBlock = 512;
constexpr double kLevel = 0.1;
constexpr double kSoundSeconds = 4.0;
constexpr double kBornFade = 0.005;
constexpr double kTolerance = 1e-9;

}  // namespace constantsound
