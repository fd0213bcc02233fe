#include "app/dialogs/JCWorkProgressBar.h"

JCWorkProgressBar::JCWorkProgressBar() : juce::ProgressBar(mValue) {}

void JCWorkProgressBar::SetProgress(double fraction)
{
    double const value = fraction < 0.0 ? -1.0 : juce::jmin(fraction, 1.0);
    if (value == mValue)
        return;
    mValue = value;
    repaint();
}

void JCWorkProgressBar::PaintNow()
{
    if (juce::ComponentPeer* const peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

void JCWorkProgressBar::paint(juce::Graphics& g)
{
    juce::String text;
    if (mValue >= 0.0)
        text << juce::roundToInt(mValue * 100.0) << '%';
    // The look draws 1 as the moving stripes of an unknown length: the end
    // is drawn as a fraction just below it (in single precision too), full
    // to the pixel.
    double const drawn = mValue >= 1.0 ? 1.0 - 1e-6 : mValue;
    getLookAndFeel().drawProgressBar(g, *this, getWidth(), getHeight(), drawn, text);
}
