#pragma once

// The bar of a long work's progress window. It shows the fraction last told
// as it is, with its percentage: the toolkit's own bar glides towards a new
// value a little at each of its ticks, which come only while the work lets
// the windows run, so it showed a work near its end as far from it and a
// work at its end as never reaching it. At 1 it is full; below 0, the
// toolkit's moving stripes say the length is unknown. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// The value the toolkit's bar reads, made before the bar that refers to it.
struct JCWorkProgressValue {
    double mValue = 0.0;
};

class JCWorkProgressBar : private JCWorkProgressValue, public juce::ProgressBar
{
public:
    JCWorkProgressBar();

    // `fraction`: 0 to 1, or below 0 while the length is unknown. The bar
    // is drawn again at the windows' next run, or now with PaintNow.
    void SetProgress(double fraction);
    // Draws what must be drawn of the bar's window at once, so that the bar
    // shows its value before the work goes on or its window goes.
    void PaintNow();

    void paint(juce::Graphics& g) override;
};
