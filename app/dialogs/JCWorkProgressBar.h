#pragma once

// The bar of a long work's progress window. It shows the fraction of the
// work done as it was last told, with its percentage: the toolkit's own bar
// glides towards a new value a little at each of its ticks, which come only
// while the work lets the windows run, so it showed a work near its end as
// far from it and a work at its end as never reaching it. It starts empty;
// a step of unknown length leaves it where it is (the look draws an unknown
// length as stripes across the whole bar, which a person reads as a full
// bar); it is full, and says 100 %, only at the work's end. Message thread
// only.

#include <juce_gui_basics/juce_gui_basics.h>

// The value the toolkit's bar reads, made before the bar that refers to it.
struct JCWorkProgressValue {
    double mValue = 0.0;
};

class JCWorkProgressBar : private JCWorkProgressValue, public juce::ProgressBar
{
public:
    JCWorkProgressBar();

    // `fraction`: 0 to 1, or below 0 for a step of unknown length, which
    // changes nothing. The bar is drawn again at the windows' next run, or
    // now with PaintNow.
    void SetProgress(double fraction);
    double GetProgress() const { return mValue; }
    // Draws what must be drawn of the bar's window at once, so that the bar
    // shows its value before the work goes on or its window goes.
    void PaintNow();

    void paint(juce::Graphics& g) override;

    // The percentage said for a fraction: 100 only at the end, so that a
    // work a little short of it does not read as done.
    static int PercentOf(double fraction);
};
