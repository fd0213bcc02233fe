#pragma once

// CPanelLevelMeters: the output level of one document, one vertical bar of
// 20 segments per output channel with a peak marker, labelled "L" and "R"
// for stereo, else with channel numbers. Every frame it watches the
// document's audio source (levels read through its atomic getters, never
// a shared variable of its own); while the source is silent and the bars
// have settled it does nothing, and it asks for a refresh only when a lit
// segment or a marker moves. The static part (background, labels, unlit
// segments) is one cached texture.

#include "engine/audio/QVLevelMeterStates.h"
#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LWatcher.h"

class AGContext;
class QVAudioSource;

class CAppearPanelLevelMeters : public LAppearBase
{};

class CPanelLevelMeters : public LPanel, public LWatcher, public LAppearenceClient
{
public:
    CPanelLevelMeters(LPanel* parent, QVAudioSource const* source, AKString const& style);

    // 28 per channel + 12 by 156; 0 x 0 without a prepared format.
    AGSize GetPanelContentExpectedSize() const;

    // Where segment k of channel j lies, in the panel (y up).
    static AGRect SegmentRect(unsigned int channel, unsigned int segment);
    // The label of a channel among count ("L"/"R" for stereo, else 1, 2 ...).
    static AKString ChannelLabel(unsigned int channel, unsigned int count);
    // The colour of segment k: green to 13, yellow to 18, red for 19.
    static AGColor SegmentColor(unsigned int segment);

    QVLevelMeterStates const& GetStates() const { return fStates; }

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToWatcher(LScheduleEvent const& event) override;
    void ListenToAppearenceChanged() override;
    // Touches end here: none reaches the drawer behind.
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;

protected:
    QVLevelMeterStates& LevelStates() { return fStates; }

private:
    static void DrawStatic(AGContext const& context, double scale, AGRect const& bounds, void const* self);

    QVAudioSource const* fSource;
    CAppearPanelLevelMeters fAppearence;
    AGLPath fSegmentPath;
    AGLImageCache fCache;
    QVLevelMeterStates fStates;
};
