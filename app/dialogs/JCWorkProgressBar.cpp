#include "app/dialogs/JCWorkProgressBar.h"

#include <cmath>

JCWorkProgressBar::JCWorkProgressBar() : juce::ProgressBar(mValue)
{
    // The look's track is the window's own grey to within one step: an
    // empty bar, as every work starts, would show nothing but its "0%".
    setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xffcfcfcf));
}

void JCWorkProgressBar::SetProgress(double fraction)
{
    if (fraction < 0.0)
        return;
    double const value = juce::jmin(fraction, 1.0);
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

int JCWorkProgressBar::PercentOf(double fraction)
{
    if (fraction >= 1.0)
        return 100;
    return juce::jlimit(0, 99, static_cast<int>(std::floor(fraction * 100.0)));
}

void JCWorkProgressBar::paint(juce::Graphics& g)
{
    juce::String text;
    text << PercentOf(mValue) << '%';
    // The look draws 1 as the moving stripes of an unknown length: the end
    // is drawn as a fraction just below it (in single precision too), full
    // to the pixel.
    double const drawn = mValue >= 1.0 ? 1.0 - 1e-6 : mValue;
    getLookAndFeel().drawProgressBar(g, *this, getWidth(), getHeight(), drawn, text);
}
