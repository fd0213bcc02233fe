#pragma once

// CLayerSlates: the large movable, zoomable and rotatable surface of the
// document view on which every sequence with children and every player
// outside sequences has its slate. It keeps the slates in step with the
// tree, has the slates of commands placed where they are seen whole and
// cover no other (CSlatePlacement), turns drops on its empty area into commands, selects slates by
// tap and rubber band, moves selected slates together, draws the background
// grid, keeps its place and the slates' stacking order in the document
// ("Layer") and refreshes the sequence slates while sounds load. It answers the renderer's questions about the
// layer of slates (the control layer's stay those of the base).
//
// Message thread only.

#include "docview/host/CRendererLayers.h"
#include "docview/layer/CSlatePlacement.h"
#include "docview/panels/CGandlerListener.h"
#include "docview/panels/CUserSettingsClient.h"
#include "engine/objects/QVObjectPoolable.h"
#include "foundation/containers/ATArray.h"
#include "foundation/text/AKStringArray.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/panels/LMessage.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/slates/LLayerSlates.h"

#include <vector>

class CMainPanel;
class CRenderer;
class CSlateCursor;
class CSlateObject;
class CSlateSequence;
class CTreeSelector;
class QVTreeHandler;

extern char const* const kCLayerSettingsKey;  // "Layer"
// The stacking order kept in "Layer": the slates back to front, each named
// by its kind and rank among the slates of that kind ("P0", "S2"), which
// the tree's order keeps from one opening to the next.
extern char const* const kCLayerKeyOrder;  // "Order"
constexpr AGColor kCLayerGridColor = AGColor(0x14ffffffu);
constexpr AGColor kCLayerRubberBandColor = AGColor(0xdcffffffu);
constexpr double kCLayerLoadingRefreshPeriod = 0.8;
// How often the layer looks for sequence slates whose content has been out
// of sight long enough to let go (seconds).
constexpr double kCLayerReleasePeriod = 1.0;
constexpr unsigned int kCLayerTooltipID = 1;
// Kept between a new slate and the other slates and the view's edges, in
// view units (the layer's zoom applied).
constexpr double kCLayerNewSlateGap = 10.0;
// The left edge of a slate made by a drop lies this far left of the pointer.
constexpr double kCLayerDropLeftOfPointer = 10.0;

class CLayerSlates;

// The renderer's questions about the layer of slates, answered by the
// layer; those about the control layer keep the base's answers.
class CLayerSlatesAnswers : public CRendererLayers
{
public:
    explicit CLayerSlatesAnswers(CLayerSlates* layer) : fLayer(layer) {}
    AGPoint GetLayerCenter() const override;
    void DoAnimatedZoomDefault() override;
    void DoAnimatedZoomIn() override;
    void DoAnimatedZoomOut() override;
    bool DoAnimatedRevealPanel(AKNodeID id) override;
    LSlate* FindSequenceSlate(AKNodeID id) const override;
    double GetCurrentViewedDuration(AKNodeID id) const override;
    bool IncrementInspextRubricTab(AKNodeID id, int delta) override;

private:
    CLayerSlates* fLayer;
};

class CLayerSlates : public LLayerSlates,
                     public LDelegate,
                     public LDropTarget,
                     public LWatcher,
                     public CGandlerListener,
                     public CUserSettingsClient
{
public:
    explicit CLayerSlates(CMainPanel* parent);
    ~CLayerSlates() override;

    // --- Tree ---

    // Every door that makes sequences (an open, a command, the history)
    // makes their slates here, in the tree's notification, bare: a place,
    // a size and the object's peer, what placement, hit tests, selection
    // and saving read. What only a seen slate needs (its content, the
    // handles' shapes, its columns' layout) waits until a frame shows it
    // or a caller needs its panels (CSlateSequence), so that the
    // notification costs a bare slate per sequence (its empty content
    // panel and time scale), not the content of each.
    void ListenToGandler(AKTreeActionParam const& param) override;
    // Makes, in a layer without sequence slates (a document's open), the
    // slates of at most `most` more sequences ahead of the full refresh that
    // then finds them made, the players' first: each call leaves the layer
    // whole, so that the caller may run the windows' queue between two.
    // True once every slate is made; `fraction`: how many are, of all.
    bool MakeSlatesAhead(unsigned int most, double* fraction);
    ATArray<CSlateCursor*> const& GetPlayerSlates() const { return fPlayerSlates; }
    ATArray<CSlateSequence*> const& GetSequenceSlates() const { return fSequenceSlates; }
    // How many sequence slates hold their content built.
    unsigned int CountBuiltSequenceSlates() const;
    // The union of the visible slates' boxes (rebuilt when marked).
    AGRect GetCurrentSlatesBox() const;
    bool DoAnimatedHidePalletTests() { return false; }
    bool IsDestroyingSlates() const { return fDestroyer.IsRunning(); }

    // --- Settings ---

    void ApplyUserSettingsToPanel() override;
    void GrabUserSettingsFromPanel() const override;

    // --- Renderer's questions (installed in the renderer at construction) ---

    AGPoint GetLayerCenter() const { return GetLayerPlace().anchor; }
    bool DoAnimatedRevealSlate(AKNodeID id);
    CSlateSequence* FindSequenceSlate(AKNodeID id) const;
    double GetCurrentViewedDuration(AKNodeID id) const;
    bool IncrementInspextRubricTab(AKNodeID id, int delta);
    CRendererLayers* GetAnswers() { return &fAnswers; }

    // --- Loading ---

    // Each frame: when the sound manager's load stamp moved, the sequence
    // slates refresh, at most every 0.8 s while loads run and once more
    // when they end. True when they were refreshed.
    bool UpdateLoadingRefresh(unsigned int loadStamp, bool loading, double now);

    // --- Slates out of sight ---

    // Each frame: the sequence slates whose own watcher sleeps act only
    // while their followed player moves. They are looked over again when
    // some player's state stamp moved; the ones that move are stepped
    // every frame until they stop. Answers how many were stepped.
    unsigned int UpdateUnseenSlates(unsigned int anyStateStamp);
    // The sleeping slates are looked over again at the next frame (a slate
    // was told to follow a player).
    void RescanUnseenSlates() { fUnseenStateStamp = kAKNullStampSync; }

    // --- Placement ---

    // Where the layer's slates stand when they are made, come back or grow.
    CSlatePlacement& GetPlacement() { return fPlacement; }
    // The slates' box is rebuilt when next asked (a slate moved).
    void MarkSlatesBox() { fSlatesBoxValid = false; }

    // --- Rubber band ---

    bool IsRubberBandActive() const { return fBandActive; }

    // --- Grid ---

    // The grid's point list over the viewed bounds turned by the rotation,
    // at multiples of the step: horizontal lines bottom to top, then
    // vertical ones right to left. Empty for a step that is not above 0.
    static void BuildGridPoints(AGRect const& viewed, double rotation, double step, std::vector<AGPoint>* points);
    // The grid step is read from the preferences once per run.
    static void ForgetGridStep();

    // --- Panel ---

    void ListenToRenderer(LMessage const* message) override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void DrawPanelPostSelf(AGLContext const& context) const override;
    void DrawDebugEdgesSelf(AGLContext const&) const override {}
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoDragCatchSelf(AKString const&) const override { return true; }
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;

private:
    bool IsSelecting() const;
    // Whether the selection is the one sequence whose slate is exclusive.
    bool SelectionIsExclusiveSequence() const;
    bool SynchronizePlayers(ATArray<LGeoPlace>* removed, std::vector<CSlateObject*>* created);
    bool SynchronizeSequences(ATArray<LGeoPlace>* removed, std::vector<CSlateObject*>* created);
    bool SequencesWithChildrenDiffer(QVObjectPoolableArray const& sequences) const;
    QVTreeHandler* TreeHandler() const;
    // Sets up the slates made from `first` on.
    void SetupNewSlates(std::vector<CSlateObject*> const& created, size_t first);
    // The slates' names in the stacking order, back to front.
    AKStringArray GetSlatesOrder() const;
    // Puts the named slates in that order, behind those not named.
    void ApplySlatesOrder(AKStringArray const& order);
    void RetestBand(AGRect const& previous, AGRect const& current);
    void RetestSlate(CSlateObject* slate, AGRect const& previous, AGRect const& current);
    void MoveSelectedWith(LSlate* moved, AGPoint const& delta);

    CRenderer* fRenderer;
    CTreeSelector* fSelector;
    ATArray<CSlateCursor*> fPlayerSlates;
    ATArray<CSlateSequence*> fSequenceSlates;
    mutable AGRect fSlatesBox = kAGNullRect;
    mutable bool fSlatesBoxValid = false;
    unsigned int fPlayersStamp;
    unsigned int fSequencesStamp;
    unsigned int fLoadingStamp;
    double fNextLoadingRefresh = 0.0;
    double fNextReleaseSweep = 0.0;
    unsigned int fUnseenStateStamp = kAKNullStampSync;
    unsigned int fUnseenSleepGeneration = 0;
    // The sleeping slates that follow a moving player (looked over again
    // after every change of the slates).
    std::vector<CSlateSequence*> fUnseenMoving;
    bool fBandActive = false;
    AGRect fBandPrevious = kAGNullRect;
    AGRect fBandCurrent = kAGNullRect;
    LAnimatorLayerDragHilite fDragHilite{this, this};
    LAnimatorLayerDestroySlates fDestroyer{this};
    CLayerSlatesAnswers fAnswers{this};
    CSlatePlacement fPlacement{this, fRenderer};
    // The order read from the document, kept until its slates are made.
    AKStringArray fPendingOrder;
    // The slates made ahead: the next sequence to look at, and whether the
    // full refresh has yet to order them.
    size_t fAheadAt = 0;
    bool fMadeAhead = false;
};
