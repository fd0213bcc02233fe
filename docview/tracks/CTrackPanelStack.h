#pragma once

// The tracks of a sequence slate while it has no sequence panel of its
// own: one track panel per track, stacked from the top of the slate's
// content over the slate's time scale and a shared amplitude scale, with
// the strips of the players below them. The strips keep the heights they
// wish; the tracks share what is left, each at most a track's default
// height and at least a small minimum (strips pushed out are hidden).
// It follows the sequence's list of tracks on every frame and on every
// command result (before the result reaches the track panels, so that new
// ones hear it too).
//
// Message thread only.

#include "docview/layer/CSlate.h"
#include "docview/panels/CGandlerListener.h"
#include "widgets/scales/LSharedScale.h"
#include "widgets/schedule/LWatcher.h"

#include <memory>
#include <vector>

class CPanelSeqTrack;
class QVObjectSequence;

// The height of an opened track, and the least a track is given.
constexpr double kCTrackPanelDefaultHeight = 80.0;
constexpr double kCTrackPanelMinimumHeight = 20.0;
// The amplitude shown by every track: [-1.2, 1.2].
constexpr double kCTrackAmplitudeRange = 1.2;

class CSlateContentTracks : public CSlateContentPlaceholder, public CGandlerListener, public LWatcher
{
public:
    CSlateContentTracks(CSlateSequence* slate, QVObjectSequence* sequence);
    // The track panels go before the amplitude scale they stand on.
    ~CSlateContentTracks() override;

    std::vector<CPanelSeqTrack*> const& GetTrackPanels() const { return fPanels; }
    LSharedScale& GetAmplitudeScale() const { return *fAmplitude; }
    // Makes one panel per track of the sequence, in its order, keeping the
    // panels of tracks still there; true when the list changed.
    bool SynchronizeTrackPanels();
    // Passed on to every track panel.
    void UpdateWhileLoadingProviders(bool finished);
    void ListenToChangelingParam(AKNodeID id, unsigned int parameter);
    // Takes the top of the area for the tracks and gives the rest below to
    // the strips (see above).
    void LayoutInSlate(LPanel* strips, AGRect const& area);
    double GetTrackHeight() const { return fTrackHeight; }

    void ResizePanelSelf() override;
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    void LayoutTrackPanels();

    CSlateSequence* fSequenceSlate;
    QVObjectSequence* fSequence;
    std::unique_ptr<LSharedScale> fAmplitude;
    std::vector<CPanelSeqTrack*> fPanels;
    double fTrackHeight = kCTrackPanelDefaultHeight;
    double fStripsWish = 0.0;
};
