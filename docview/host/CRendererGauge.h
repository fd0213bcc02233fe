#pragma once

// The audio-load gauge of a document view: the label "cpu" with the
// document manager's smoothed audio load (clamped to [0, 1]) and a bar of
// 80 units, white, red above 0.99. Drawn over the view's top-left corner
// while "Gui.ShowFPSGauges" is set and the layer is not locked.

#include "foundation/text/AKString.h"

class AGLContext;

constexpr double kCRendererGaugeX = 170.0;
constexpr double kCRendererGaugeBarWidth = 80.0;

// "cpu:4.5%" below 0.1, else "cpu:37%".
AKString CRendererAudioLoadLabel(double load);
// With its label at x 170 and 20 units under the context's top edge.
void CRendererDrawAudioLoadGauge(AGLContext const& context, double load);
