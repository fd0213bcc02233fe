#pragma once

// The tracks of a sequence slate while it has no sequence panel of its
// own: one track panel per track, stacked from the top of the slate's
// content at a track's default height over the slate's time scale and a
// shared amplitude scale; the strips of the players take the rest below.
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

// The height of an opened track.
constexpr double kCTrackPanelDefaultHeight = 80.0;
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
    // Takes the top of the area, a track's height per track (at most the
    // whole area), and gives the rest below to the strips.
    void LayoutInSlate(LPanel* strips, AGRect const& area);

    void ResizePanelSelf() override;
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    void LayoutTrackPanels();

    CSlateSequence* fSequenceSlate;
    QVObjectSequence* fSequence;
    std::unique_ptr<LSharedScale> fAmplitude;
    std::vector<CPanelSeqTrack*> fPanels;
};
