#pragma once

// CPanelSeqTrack: one track of a sequence in the document view. It draws
// the waveform of every channel lane over the visible time page through a
// scrolled image cache (tiles rendered off-screen once, and again only
// when the track, the page or the display scale changes), the zone regions
// and markers when the view asks for them, a picture over each lane, and
// the spans, lines and fades of the sequence's players. It relays touches
// to its track gestures, turns their messages into selection changes and
// modifier help, takes drops of track parts, sounds, custom players and
// players, and answers tooltips by zone.
//
// X is the sequence's time scale (map units of 1/100 s), Y the amplitude
// scale ([-1.2, 1.2]). Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "docview/tracks/CAnimatorTrackDragHilite.h"
#include "docview/tracks/CTrackTouchHost.h"
#include "docview/tracks/CPistorTrackMoveMarker.h"
#include "docview/tracks/CPistorTrackScrubPlayable.h"
#include "docview/tracks/CTrackTileInputs.h"
#include "engine/objects/QVObjectLink.h"
#include "foundation/values/AKStamps.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLImageCacheScrolled.h"
#include "graphics/images/AGImage.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/schedule/LWatcher.h"

class CRenderer;
class CSlateSequence;
class CTreeSelector;
class CViewCommands;
class LSandwichScroller;
class QVObjectSequence;
class QVObjectTrack;

// The parameter whose change brings a player's fade curve into focus.
constexpr unsigned int kCTrackParamFadio = 31;

// Tooltip IDs by zone.
constexpr unsigned int kCTrackTooltipNothing = 27;
constexpr unsigned int kCTrackTooltipMarker = 28;
constexpr unsigned int kCTrackTooltipSequence = 29;
constexpr unsigned int kCTrackTooltipMulti = 30;
constexpr unsigned int kCTrackTooltipSingle = 31;
constexpr unsigned int kCTrackTooltipSub = 32;

// Resource names of the pictures.
extern char const* const kCTrackOverlayPicture;  // "WaveformOverlay.png"
extern char const* const kCTrackMarkerPicture;   // "IconZoneMarker.png"

class CPanelSeqTrack : public LPanelScalable,
                       public LDelegate,
                       public LDropTarget,
                       public LAnimated,
                       public LWatcher,
                       public CGandlerListener,
                       public CTrackTouchHost
{
public:
    // A child of parent, on the time and amplitude scales. The slate is the
    // sequence's (may be null in a panel of its own).
    CPanelSeqTrack(LPanel* parent, CSlateSequence* slate, QVObjectTrack* track, LSharedScale* time,
                   LSharedScale* amplitude);
    ~CPanelSeqTrack() override;

    // The track, and the sequence it was in when the panel was made, now
    // under their node IDs; null once they are gone.
    QVObjectTrack* GetTrack() const;
    QVObjectSequence* GetSequence() const;
    CSlateSequence* GetSlate() const { return fSlate; }
    LSharedScale* GetTimeScale() const { return GetScaleX(); }
    void SetScroller(LSandwichScroller* scroller) { fScroller = scroller; }

    // All the bits are set in the renderer's view modes.
    bool IsViewMode(unsigned int bits) const;
    // A select-mode bit of the window is set.
    bool IsTreeSelectMode() const;

    // The tiles are drawn again only when a sound of the track is not as it
    // was when they were drawn (frames loaded since, loaded anew), never
    // because other sounds load or end loading: done, the loads ended;
    // otherwise only when a sound of a zone on the current page is loading.
    void UpdateWhileLoadingProviders(bool done);
    // A fade change of a player (parameter 31) brings its curve into focus;
    // a null ID clears the focus; other parameters are ignored.
    void ListenToChangelingParam(AKNodeID id, unsigned int parameter);
    AKNodeID GetFadeFocusID() const { return fFadeFocusID; }
    void StartAnimationHilitePanel();
    bool IsPanelHiliteRunning() const { return fPanelHilite.IsRunning(); }
    bool IsPartSelectedAtStart() const { return fPartSelectedAtStart; }

    CPistorTrackMoveMarker const& GetMarkerHandler() const { return fMarkerHandler; }
    CPistorTrackScrubPlayable const& GetScrubHandler() const { return fScrubHandler; }
    CAnimatorTrackDragHilite const& GetInsertHilite() const { return fInsertHilite; }

    // The image cache and what it costs (tests): tiles drawn, and the
    // times the content was dropped.
    AGLImageCacheScrolled const& GetImageCache() const { return fCache; }
    unsigned int GetTileDrawCount() const { return fTileDraws; }
    // Tiles drawn by every track panel of the program (the view's log).
    static unsigned long long GetTileDrawTotal() { return sTileDrawTotal; }
    unsigned int GetCacheInvalidationCount() const { return fInvalidations; }
    // Draws one tile (the cache's procedure).
    void LowDrawContent(AGContext const& context, AGRect const& pixel, AGRect const& map) const;
    // Sets the cache's image scale from the panel's zoom on screen.
    void LowUpdateImageCacheScale() const;
    // The high-definition waveform setting, read once for the whole run at
    // the first drawing of any track.
    static bool IsHighDefinitionWaveform();

    // --- Panel ---

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ReleaseImageCachesSelf() const override { fCache.LowInvalidate(); }
    void DrawPanelPostSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoDragCatchSelf(AKString const& type) const override;
    unsigned int GetTooltipID(AGPoint const& local) const override;

    // --- What the track gestures need ---

    LPanelScalable* GetTouchPanel() const override { return const_cast<CPanelSeqTrack*>(this); }
    LAnimated* GetTouchAnimationHost() const override { return const_cast<CPanelSeqTrack*>(this); }
    QVObjectTrack* GetTouchTrack() const override { return GetTrack(); }
    QVObjectSequence* GetTouchSequence() const override { return GetSequence(); }
    bool AreTouchMarkersShown() const override;
    unsigned int GetTouchTreeSelectMode() const override;
    bool CanTouchExportToSystem() const override;

    // --- Listeners ---

    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    static void DrawContentProc(AGContext const& context, double pixelsPerPoint, AGRect const& bounds,
                                AGRect const& content, void const* userData);
    void LowBuildResources();
    void InvalidateCache(bool scrolled);
    // The waveform from the image cache; a cache with its tiles still to
    // render waits for a next frame once this one's render budget is spent
    // (LRenderer), the ground drawn meanwhile.
    void DrawWaveform(AGLContext const& context) const;
    void LowDrawAllChannelsOverlays(AGLContext const& context) const;
    unsigned int LowOutputChannelCount() const;
    unsigned int LowRouteBits() const;
    void Help(char const* text, bool clear) const;
    char const* SelectionHelp() const;
    // The insert hilite follows the drag: enter starts it, leave and drop
    // stop it.
    void TrackInsertHilite(LDragMode mode, AGPoint const& point);
    // The commands of the renderer's document, which the drops and the
    // marker record run; without a renderer, commands of no document (none
    // of them runs).
    CViewCommands Commands() const;

    CRenderer* fRenderer = nullptr;
    CTreeSelector* fSelector = nullptr;
    CSlateSequence* fSlate;
    QVObjectLink<QVObjectTrack> fTrack;
    QVObjectLink<QVObjectSequence> fSequence;
    unsigned int fLastRevisionStamp = kAKNullStampSync;
    unsigned int fLastStateStamp = kAKNullStampSync;
    unsigned int fLastRouteState = 0;
    LSandwichScroller* fScroller = nullptr;
    AGLImage fOverlayPicture;
    AGImage fMarkerPicture;
    AGLImageCacheScrolled fCache;
    mutable CTrackZoneHints fZoneHints;
    CPistorTrackMoveMarker fMarkerHandler;
    CPistorTrackScrubPlayable fScrubHandler;
    LAnimatorHilitePanel fPanelHilite;
    CAnimatorTrackDragHilite fInsertHilite;
    bool fPartSelectedAtStart = false;
    // Cleared by the drawing when its player is gone.
    mutable AKNodeID fFadeFocusID = kAKNullNodeID;
    mutable unsigned int fTileDraws = 0;
    static unsigned long long sTileDrawTotal;
    // The state of the track's sounds the tiles were drawn with
    // (CTrackSoundsStamp); kNoTileSounds when none was drawn since the tiles
    // were dropped, kMixedTileSounds when tiles were drawn with different
    // states. Written by the tile drawing and InvalidateCache.
    static constexpr unsigned long long kNoTileSounds = 0;
    static constexpr unsigned long long kMixedTileSounds = ~0ull;
    mutable unsigned long long fTileSounds = kNoTileSounds;
    unsigned int fInvalidations = 0;
};
