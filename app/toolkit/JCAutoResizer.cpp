#include "app/toolkit/JCAutoResizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned int kScaleFlags = kJCAnchorScaleH | kJCAnchorScaleV | kJCAnchorScaleUniform;

// The ratio of a current length to its reference; 1 for an empty reference,
// which has no ratio.
double Ratio(int current, int reference) { return reference > 0 ? static_cast<double>(current) / reference : 1.0; }

int RoundScaled(int value, double ratio) { return static_cast<int>(std::floor(value * ratio + 0.5)); }

// One axis in anchor mode: the offset from the reference's origin and the
// length, moved or stretched by the growth of the parent.
void AnchorAxis(int* offset, int* length, int growth, bool nearEdge, bool farEdge, bool centred)
{
    if (nearEdge && farEdge)
        *length += growth;
    else if (farEdge)
        *offset += growth;
    else if (centred)
        *offset += growth / 2;
}

}  // namespace

juce::Rectangle<int> JCAutoResizer::Bind(int x, int y, int width, int height, unsigned int flags) const
{
    juce::Rectangle<int> reference = mReference;
    if (mScale >= 2) {
        x *= mScale;
        y *= mScale;
        width *= mScale;
        height *= mScale;
        reference = {reference.getX() * mScale, reference.getY() * mScale, reference.getWidth() * mScale,
                     reference.getHeight() * mScale};
    }
    // Offsets from the reference's origin, laid onto the current origin last.
    int ox = x - reference.getX();
    int oy = y - reference.getY();
    int w = width;
    int h = height;
    if ((flags & kScaleFlags) != 0) {
        double kx = Ratio(mCurrent.getWidth(), reference.getWidth());
        double ky = Ratio(mCurrent.getHeight(), reference.getHeight());
        if ((flags & kScaleFlags) == kScaleFlags) {
            // The quadratic mean of the two ratios: 1 when the size is unchanged.
            kx = ky = std::sqrt((kx * kx + ky * ky) / 2.0);
        }
        if ((flags & kJCAnchorScaleH) != 0) {
            ox = RoundScaled(ox, kx);
            w = RoundScaled(w, kx);
        }
        if ((flags & kJCAnchorScaleV) != 0) {
            oy = RoundScaled(oy, ky);
            h = RoundScaled(h, ky);
        }
    } else {
        AnchorAxis(&ox, &w, mCurrent.getWidth() - reference.getWidth(), (flags & kJCAnchorLeft) != 0,
                   (flags & kJCAnchorRight) != 0, (flags & kJCAnchorCenterH) != 0);
        AnchorAxis(&oy, &h, mCurrent.getHeight() - reference.getHeight(), (flags & kJCAnchorTop) != 0,
                   (flags & kJCAnchorBottom) != 0, (flags & kJCAnchorCenterV) != 0);
    }
    return {mCurrent.getX() + ox, mCurrent.getY() + oy, std::max(0, w), std::max(0, h)};
}

void JCAutoResizer::SetBounds(juce::Component* component, int x, int y, int width, int height, unsigned int flags) const
{
    if (component != nullptr)
        component->setBounds(Bind(x, y, width, height, flags));
}
