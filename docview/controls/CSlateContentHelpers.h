#pragma once

// CSlateContentHelpers: set-up of the numeric boxes and sliders of slate
// content (label, number formatter, range read from the parameter table at
// call time, drag, bar and double-click preset), and the column table shared
// by every object slate. The set-ups do not connect the widget to the engine:
// the calling panel does that from the widget's messages.

class LConstrainedMultiResizer;
class LNumericBox;
class LSliderLinear;
class LStaticTextNum;
class QVObjectPlayable;

// The five column blocks of slate content, left to right.
constexpr unsigned int kCSlateColumnTitle = 0;
constexpr unsigned int kCSlateColumnPlay = 1;
constexpr unsigned int kCSlateColumnSpeed = 2;
constexpr unsigned int kCSlateColumnVolume = 3;
constexpr unsigned int kCSlateColumnInspext = 4;
constexpr unsigned int kCSlateColumnCount = 5;

class CSlateContentHelpers
{
public:
    static void SetupNumBox_Volume(LNumericBox* box);
    // A null playable counts as a single player.
    static void SetupNumBox_Speed(LNumericBox* box, QVObjectPlayable const* playable);
    static void SetupNumBox_Panora(LNumericBox* box);
    static void SetupNumBox_Fadio(LNumericBox* box);
    static void SetupNumBox_Phase(LNumericBox* box);
    static void SetupNumBox_Span(LNumericBox* box);
    static void SetupNumBox_SpeedSubx(LNumericBox* box);
    static void SetupNumBox_SpeedWow(LNumericBox* box);

    // A null text skips the linked text.
    static void SetupSlider_Volume(LSliderLinear* slider, LStaticTextNum* text);
    static void SetupSlider_Speed(LSliderLinear* slider, LStaticTextNum* text, QVObjectPlayable const* playable);

    // The process-wide resizer of the column table, set up again whenever it
    // is found without blocks.
    static LConstrainedMultiResizer const& GetSetupedConstrainedMultiResizer();
};
