/*
 * Thin wrappers over the engine's clock and sleep, the toolkit and the X pointer query. The button
 * checks share one exact comparison, and the disk query passes its byte count to the function that
 * formats it.
 */
#include "app/toolkit/JCSystem.h"

#include "app/toolkit/JCRealtimeModifiers.h"
#include "app/toolkit/JCStrings.h"
#include "foundation/system/AKSys.h"
#include "foundation/text/AKTextForms.h"

void JCYield() { juce::Thread::yield(); }

// Seconds become microseconds: 0.25 sleeps 250,000.
void JCDelay(double seconds) { AKSys::SleepMicroSec(seconds * 1000000.0); }

double JCGetApplicationTime() { return AKSys::GetCurrentApplicationTimeMicroSec() * 0.000001; }

void JCBeep() { juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound(); }

namespace {

bool CurrentMouseButtonsAre(int buttons)
{
    juce::ModifierKeys const mods(JCRealtimeModifierFlags());
    // Keys are masked off and the rest compared for equality, so left and middle held together
    // match neither check.
    return (mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers) == buttons;
}

}  // namespace

bool JCGetCurrentMouseButtonStateLeft() { return CurrentMouseButtonsAre(juce::ModifierKeys::leftButtonModifier); }

bool JCGetCurrentMouseButtonStateRight() { return CurrentMouseButtonsAre(juce::ModifierKeys::rightButtonModifier); }

void JCGraphicsSetAntialiasing(juce::Graphics&, bool) {}

bool JCGetDiskFreeSpace(juce::File const& file, double* megabytes, juce::String* text)
{
    return JCDiskFreeSpaceFromBytes(file.getBytesFreeOnVolume(), megabytes, text);
}

bool JCDiskFreeSpaceFromBytes(long long bytes, double* megabytes, juce::String* text)
{
    // The toolkit also reports 0 when it cannot read the volume, so a full volume counts as
    // unknown too.
    bool const known = bytes > 0;
    if (text != nullptr) {
        if (known) {
            char buffer[kAKStrSetasMaxLen];
            *text = AK2JCString(AKString(strSetasMemory(buffer, bytes)));
        } else {
            *text = "?? MB";
        }
    }
    if (megabytes != nullptr)
        *megabytes = known ? static_cast<double>(bytes / 1000000) : 0.0;
    return known;
}
