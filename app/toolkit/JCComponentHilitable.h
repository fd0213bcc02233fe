#pragma once

// Plain components of the application's dialogs: a focus-hilite frame, an
// image, a blank filler, a separator line and a progress bar.

#include <juce_gui_basics/juce_gui_basics.h>

// A component that can draw a 2-pixel frame in its hilite colour: when
// hilited, or (with the focus option) while it or a child has the keyboard
// focus. Each setter repaints only on a change.
class JCComponentHilitable : public juce::Component
{
public:
    static juce::Colour const kDefaultHiliteColor;  // (106, 106, 255), opaque

    void setHilited(bool hilited);
    void setOptionHilitedWhenFocus(bool on);
    void setHiliteColor(juce::Colour colour);

    bool isShowingHilite() const;

    void paint(juce::Graphics& g) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

private:
    bool mHilited = false;
    bool mHiliteWhenFocused = false;
    juce::Colour mHiliteColor = kDefaultHiliteColor;
};

// An image shown centred, reduced to fit but never enlarged.
class JCImageComponent : public juce::ImageComponent
{
public:
    JCImageComponent();
    explicit JCImageComponent(juce::Image const& image);
};

// A filler of one colour (light grey at first).
class JCBlankComponent : public juce::Component
{
public:
    void setBackgroundColor(juce::Colour colour);
    void paint(juce::Graphics& g) override;

private:
    juce::Colour mBackgroundColor = juce::Colours::lightgrey;
};

// A one-pixel line across the middle of the component, horizontal when it is
// wider than high, vertical otherwise, inset at both ends by the thickness
// (1 to 4).
class JCSeparator : public juce::Component
{
public:
    void setSeparatorColor(juce::Colour colour);
    void setSeparatorThickness(int thickness);
    int getSeparatorThickness() const { return mSeparatorThickness; }
    void paint(juce::Graphics& g) override;

private:
    juce::Colour mSeparatorColor = juce::Colours::white;
    int mSeparatorThickness = 1;
};

// The progress the toolkit bar shows, held before the bar is built.
struct JCProgressBarValue {
    double mProgress = 0.0;
};

// A progress bar counting up to a maximum, without the percentage text.
class JCProgressBar : private JCProgressBarValue, public juce::ProgressBar
{
public:
    // The maximum is at least 1.
    explicit JCProgressBar(double maximum);

    // The value, kept within 0 and the maximum, shown as its fraction of the
    // maximum.
    void setValue(double value);
    double getValue() const { return mValue; }
    double getMaximum() const { return mMaximum; }
    double getProgress() const { return mProgress; }

private:
    double mMaximum;
    double mValue = 0.0;
};
