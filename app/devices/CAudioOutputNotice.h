#pragma once

// CAudioOutputNotice: the small window that tells the person that the
// program has no sound output (the device could not be opened, or stopped),
// naming the device. It holds nothing up: it is not modal, takes no key and
// does not come to the front over the document being worked on; it sits at
// the bottom left of the screen until its "Close" button closes it, or until
// the output is back.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class CAudioOutputNotice : public juce::Component
{
public:
    // Shows the message in the one notice window, made when none shows.
    static void Show(juce::String const& message);
    // Closes the notice window when one shows.
    static void Close();

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    CAudioOutputNotice();
    ~CAudioOutputNotice() override;

    juce::Label mMessage;
    juce::TextButton mClose;
};
