/*
 * Paints and updates small dialog components whose look depends on a few stored values. The
 * setters written here compare first and ask for a repaint only when the value differs, and
 * painting then reads the stored state afresh. The progress bar works differently: it writes a
 * fraction that the toolkit's bar watches by reference.
 */
#include "app/toolkit/JCComponentHilitable.h"

#include <algorithm>
#include <cmath>

// --- JCComponentHilitable ---

juce::Colour const JCComponentHilitable::kDefaultHiliteColor(106, 106, 255);

void JCComponentHilitable::setHilited(bool hilited)
{
    if (mHilited != hilited) {
        mHilited = hilited;
        repaint();
    }
}

void JCComponentHilitable::setOptionHilitedWhenFocus(bool on)
{
    if (mHiliteWhenFocused != on) {
        mHiliteWhenFocused = on;
        repaint();
    }
}

void JCComponentHilitable::setHiliteColor(juce::Colour colour)
{
    if (mHiliteColor != colour) {
        mHiliteColor = colour;
        repaint();
    }
}

bool JCComponentHilitable::isShowingHilite() const
{
    // Worked out at each call rather than stored, so the focus callbacks below must repaint or the
    // frame would go stale.
    return mHilited || (mHiliteWhenFocused && hasKeyboardFocus(true));
}

void JCComponentHilitable::paint(juce::Graphics& g)
{
    if (!isShowingHilite())
        return;
    g.setColour(mHiliteColor);
    g.drawRect(getLocalBounds(), 2);
}

void JCComponentHilitable::focusGained(FocusChangeType) { repaint(); }

void JCComponentHilitable::focusLost(FocusChangeType) { repaint(); }

// A child taking or losing the focus changes the frame too.
void JCComponentHilitable::focusOfChildComponentChanged(FocusChangeType) { repaint(); }

// --- JCImageComponent ---

JCImageComponent::JCImageComponent()
{
    setImagePlacement(
        juce::RectanglePlacement(juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize));
}

// Delegates first, so the placement is already set when the image arrives.
JCImageComponent::JCImageComponent(juce::Image const& image) : JCImageComponent() { setImage(image); }

// --- JCBlankComponent ---

void JCBlankComponent::setBackgroundColor(juce::Colour colour)
{
    if (mBackgroundColor != colour) {
        mBackgroundColor = colour;
        repaint();
    }
}

void JCBlankComponent::paint(juce::Graphics& g) { g.fillAll(mBackgroundColor); }

// --- JCSeparator ---

void JCSeparator::setSeparatorColor(juce::Colour colour)
{
    if (mSeparatorColor != colour) {
        mSeparatorColor = colour;
        repaint();
    }
}

void JCSeparator::setSeparatorThickness(int thickness)
{
    // Limited before the comparison, so asking for 9 when the thickness is already 4 causes no
    // repaint.
    thickness = std::clamp(thickness, 1, 4);
    if (mSeparatorThickness != thickness) {
        mSeparatorThickness = thickness;
        repaint();
    }
}

void JCSeparator::paint(juce::Graphics& g)
{
    int const width = getWidth();
    int const height = getHeight();
    int const inset = mSeparatorThickness;
    g.setColour(mSeparatorColor);
    if (width > height) {
        // At 100 by 9 with thickness 2, the line starts at x 2, y 4 and is 96 pixels long. At a
        // width of 4 nothing would remain between the insets, so nothing is drawn.
        if (width - inset > inset)
            g.fillRect(inset, height / 2, width - 2 * inset, 1);
    } else if (height - inset > inset) {
        g.fillRect(width / 2, inset, 1, height - 2 * inset);
    }
}

// --- JCProgressBar ---

JCProgressBar::JCProgressBar(double maximum)
    : juce::ProgressBar(JCProgressBarValue::mProgress), mMaximum(maximum >= 1.0 ? maximum : 1.0)
{
    setPercentageDisplay(false);
}

// No repaint is needed, as the toolkit's bar polls mProgress on its timer. With a maximum of 200,
// 50 gives 0.25 and 300 is cut to 200, giving 1.0. NaN is caught first because a clamp would let
// it through.
void JCProgressBar::setValue(double value)
{
    mValue = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, mMaximum);
    mProgress = mValue / mMaximum;
}
