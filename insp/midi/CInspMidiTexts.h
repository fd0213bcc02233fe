#pragma once

// The texts the MIDI patcher editor shares among its rows and panels,
// localised once, at the first use. Message thread only.

#include <juce_core/juce_core.h>

constexpr int kCInspMidiTypeCount = 7;      // "Off" ... "Pitch Bend"
constexpr int kCInspMidiBehaviorCount = 5;  // "Push" ... "Back & Repeat"

struct CInspMidiTexts {
    juce::String mOk;
    juce::String mLearn;
    juce::String mReset;
    juce::String mExtendTo;
    juce::String mAny;
    juce::String mTypes[kCInspMidiTypeCount];
    juce::String mBehaviors[kCInspMidiBehaviorCount];

    static CInspMidiTexts const& Get();
};
