#pragma once

// CAudioOutputNotice: the small window that tells the person that the
// program has no sound output (the device could not be opened, or stopped),
// naming the device. It holds nothing up: it is not modal, takes no key and
// does not come to the front over the document being worked on; it sits at
// the bottom left of the usable area of the screen that holds the document
// window, as tall as its wrapped text and whole on that area (however long
// the reason and the device's name), until its "Close" button closes it, or
// until the output is back.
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
    // The notice window that shows, or null.
    static CAudioOutputNotice* GetShown();

    // The content bounds of the notice of `message` on the usable area
    // `area`, framed by `frame`: its text wrapped to the notice's width, the
    // whole window inside the area.
    static juce::Rectangle<int> BoundsOn(juce::String const& message, juce::Rectangle<int> const& area,
                                         juce::BorderSize<int> const& frame);

    juce::Label const& GetMessageLabel() const { return mMessage; }
    juce::TextButton const& GetCloseButton() const { return mClose; }

    void resized() override;
    void moved() override;
    void paint(juce::Graphics& g) override;

private:
    CAudioOutputNotice();
    ~CAudioOutputNotice() override;

    // Sizes the notice to its text and places it on the screen of the
    // document window.
    void Place();
    // Brings the notice back whole onto its area when the window manager
    // moved it (framing it below where it was asked to be).
    void KeepWhole();

    juce::Label mMessage;
    juce::TextButton mClose;
    bool mPlacing = false;
};
