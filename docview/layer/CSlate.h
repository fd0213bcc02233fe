#pragma once

// Slates of the document view: framed, movable, resizable, scalable and
// rotatable panels on the layer of slates. Every sequence with children has
// a sequence slate and every player outside sequences a player slate; both
// belong to one object of the tree, keep their place, size and inspector tab
// in the object's user-interface peer (saved with the document), select
// their object when tapped and draw the selection.
//
// View state kept in the peer:
//   "Slate"          {"Visible", "PosX", "PosY", "Scale", "Rotation", "SizeW", "SizeH"}
//   "InspextRubric"  the inspector-extension tab
//   "Page.Time", "Page.Duration"   (sequence slates) the time interval shown
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "engine/objects/QVObjectLink.h"
#include "tree/nodes/AKNodeID.h"
#include "tree/objects/AKObjectUIPeer.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/layout/LConstrainedMultiResizer.h"
#include "widgets/panels/LMessage.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/scales/LSharedScale.h"
#include "widgets/slates/LSlate.h"

#include <memory>

class AKDictionary;
class CLayerSlates;
class CRenderer;
class CTreeSelector;
class QVObjectPlayable;
class QVObjectPoolable;
class QVObjectSequence;

extern char const* const kCSlateKeySlate;          // "Slate"
extern char const* const kCSlateKeyInspextRubric;  // "InspextRubric"
extern char const* const kCSlateKeyPageTime;       // "Page.Time"
extern char const* const kCSlateKeyPageDuration;   // "Page.Duration"

constexpr double kLSlateDefaultScale = 1.5;
constexpr AGSize kCSlateSequenceSize = {560.0, 120.0};
constexpr AGSize kCSlateCursorSize = {560.0, 50.0};
constexpr unsigned int kCSlateSequenceOptions = 0x4D800;
constexpr unsigned int kCSlateCursorOptions = 0xD800;
// The in-slate inspector extensions switch tab (carries the tab).
constexpr unsigned int kCSlateMsgInspextRubric = LFourCC("IXRC");

// The common base over the widget layer's slate: tooltips of its handles,
// the stored description, and the document marked modified when the user
// moved or hid it.
class CSlate : public LSlate, public LDelegate
{
public:
    CSlate(CLayerSlates* layer, int proof, AGSize const& defaultSize, AGRect const& minimax, unsigned int options,
           AKString const& style);

    bool SetOptions(unsigned int options) override;
    unsigned int GetTooltipID(AGPoint const& local) const override;
    bool DoDragCatchSelf(AKString const&) const override { return true; }

    // Places the slate from a "Slate" description: missing members keep the
    // layer centre, scale 1.5, rotation 0 and the current size; values that
    // are not finite count as missing. A new slate's position goes through
    // the renderer's paste mode.
    virtual void ApplyDescriptionToSlate(AKDictionary const& description, bool newSlate);
    virtual void GrabDescriptionFromSlate(AKDictionary* out) const;
    // Whether the last description applied placed the slate ("PosX" and
    // "PosY").
    bool WasPositionStored() const { return fPositionStored; }
    // Puts the slate's centre there, snapped as the layer's slate
    // constraint asks.
    void SetSlateCentre(AGPoint const& centre);
    // The slate takes the size its content asks; when it grows down over
    // the slates below it, the layer moves them down.
    void UpdateSlateSizeWithExpectedSize() override;

    void ListenToNotifier(LNotifier* from, LMessage const* message) override;

protected:
    CRenderer* fRenderer;
    CLayerSlates* fLayerSlates;

private:
    LGeoPlace Constrained(LGeoPlace const& place) const;

    bool fPositionStored = false;
    // The slate's place when a move, resize or scale by hand began: one
    // that ends where it began (a click) changes no place.
    LGeoPlace fPlaceAtGesture = kLSlateNullPlace;
};

class CSlateObject : public CSlate, public CGandlerListener, public AKObjectUIPeer
{
public:
    CSlateObject(CLayerSlates* layer, QVObjectPoolable* object, int proof, AGSize const& defaultSize,
                 AGRect const& minimax, unsigned int options, AKString const& style);
    ~CSlateObject() override;

    virtual void SetCurrentInspextRubric(unsigned int tab);
    unsigned int GetCurrentInspextRubric() const { return fInspextRubric; }
    // The object now under the slate's node ID, or null once it is gone.
    QVObjectPoolable* GetObject() const;
    AKNodeID GetObjectID() const { return fObject.GetNodeID(); }
    // The slate's copy of the content's column layout (it caches the
    // columns at the slate's width), made when its content first lays out.
    LConstrainedMultiResizer const& GetColumns() const;

    void DrawPanelPostSelf(AGLContext const& context) const override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToGandler(AKTreeActionParam const&) override {}
    void UpdateThisUIPeerFromData(AKDictionary const& data) override;
    void UpdateDataFromThisUIPeer(AKDictionary* data) const override;

protected:
    // Whether a select-mode bit of the window is set.
    bool IsSelecting() const;

    CTreeSelector* fSelector;
    QVObjectLink<QVObjectPoolable> fObject;
    unsigned int fInspextRubric = 0;
    mutable std::unique_ptr<LConstrainedMultiResizer> fColumns;
};

// A sequence slate's content out of sight this many of the layer's release
// periods in a row is let go: long enough for a reveal to bring into view a
// slate built for it.
constexpr unsigned int kCSlateReleaseSweeps = 3;

// The animation of the zoom onto the followed player.
constexpr LAnimID kCSlateFollowZoomAnimID = LFourCC("AFZi");
constexpr unsigned int kCSlateFollowZoomAnimMsg = LFourCC("AFZm");

class CSlateSequence : public CSlateObject, public LDropTarget, public LWatcher
{
public:
    // The sequence panel keeps its tracks and players unbuilt until the
    // slate is first seen or a caller needs one of their panels (however
    // the slate was made: a document opened, a command, the history
    // bringing the sequence back); meanwhile the slate's own watcher sleeps
    // (the layer steps its follow while its player moves). Only three
    // places change whether it is built, all on the message thread: the
    // layer's drawing builds a slate it shows, EnsurePanelForSlateByUserID
    // one whose panel a caller needs, and the layer's release sweep lets go
    // of one long out of sight.
    CSlateSequence(CLayerSlates* layer, QVObjectSequence* sequence);
    ~CSlateSequence() override;

    bool IsSlateContentBuilt() const override;
    // Built for a caller while out of sight, its watchers wait until it is
    // seen.
    void EnsureSlateContentBuilt() override;
    bool HoldsSlateContentFor(int userID) const override;
    // Called by the layer once per release period: a slate whose content
    // stayed out of sight for kCSlateReleaseSweeps periods in a row lets go
    // of it (it is built again when seen or needed). Whether it let go.
    bool ReleaseContentIfLongUnseen();
    // One frame of the watcher for a slate whose watcher sleeps; whether it
    // must go on (its followed player moves, or the page moved).
    bool DoUnseenFrame();

    // The time scale the sequence's panel shows (map units, 100 a second).
    LSharedScale& GetSharedScale() const { return *fScale; }
    // One frame of following the followed player.
    void DoFollowStep();

    QVObjectSequence* GetSequence() const;
    // The time interval the slate shows, in seconds.
    AKTimeIntv GetCurrentViewedTimeInterval() const;
    bool SetCurrentViewedTimeInterval(AKTimeIntv const& page);
    // Refreshes while sounds load; finished: the last call when loading ends.
    void UpdateWhileLoadingProviders(bool finished);
    unsigned int GetLoadingRefreshCount() const { return fLoadingRefreshes; }
    bool IncrementInspextRubricTab(int delta);
    // A player parameter being changed in a strip of the slate (the fade,
    // 31, while its box is held), for the sequence's panel to draw; a null
    // ID ends it.
    void ListenToChangelingParam(AKNodeID id, unsigned int parameter);
    AKNodeID GetChangelingID() const { return fChangelingID; }
    unsigned int GetChangelingParam() const { return fChangelingParam; }

    bool IsFollowZoomRequested() const { return fFollowZoomRequest; }
    bool IsPlayableFollow(AKNodeID id) const;
    void SetPlayableFollow(AKNodeID id, bool zoom);
    void SetPlayableFollowToggle(AKNodeID id);
    int SlateMiniatureState() const override;

    void UpdateThisUIPeerFromData(AKDictionary const& data) override;
    void UpdateDataFromThisUIPeer(AKDictionary* data) const override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;
    void ListenToWatcher(LScheduleEvent const& event) override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

private:
    void DoFollowAnimatedZoom(QVObjectPlayable const* player);

    QVObjectLink<QVObjectSequence> fSequence;
    LPanelForSlate* fContent;
    AKNodeID fChangelingID = kAKNullNodeID;
    unsigned int fChangelingParam = 0;
    std::unique_ptr<LSharedScale> fScale;
    int fFollowState = 0;
    bool fFollowZoomRequest = false;
    unsigned int fFollowBlinks = 0;
    unsigned int fLoadingRefreshes = 0;
    unsigned int fUnseenSweeps = 0;
};

class CSlateCursor : public CSlateObject, public LDropTarget
{
public:
    CSlateCursor(CLayerSlates* layer, QVObjectPlayable* player);

    QVObjectPlayable* GetPlayer() const;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;

private:
    QVObjectLink<QVObjectPlayable> fPlayer;
    LPanelForSlate* fContent;
};
