#pragma once

// CPanelCrsMapController: the pad map of one multi-player, a square that
// shows every sub as a numbered handle, the handle's x the magnitude of the
// sub's speed (square-root scale) and its y the sub's volume. Dragging a
// handle sets that sub's speed and volume on every motion; with Alt held
// when the drag begins every sub follows proportionally; with Cmd held the
// motion becomes fine; Escape cancels the drag and puts every value back
// (CPanelCrsMapDrag). The multi-player panel shows it in the play column of
// the opened group.
//
// The grid is drawn once into an image cache (again after a resize or after
// the pad was hidden); the handles are textures made from the shared
// numbered pictures (CPanelCrsMapImages), drawn from the last sub to the
// first so that the first lies on top, as it is the one a touch grabs.
//
// Message thread only. The subs' values may be changed meanwhile by OSC or
// MIDI: the pad reads them when it draws.

#include "docview/panels/CGandlerListener.h"
#include "docview/players/CPanelCrsMapDrag.h"
#include "docview/players/CPanelCrsMapImages.h"
#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "engine/objects/QVObjectLink.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/panels/LPanel.h"

#include <array>
#include <memory>
#include <vector>

class AGLImage;
class AKTree;
class QVObjectCursor;

// What the renderer's modifier help shows while a handle is held.
constexpr char const* kCPanelCrsMapModifierHelp = "Cmd:Fine; Alt:Together; Esc:Cancel";

class CPanelCrsMapController : public LPanel, public CGandlerListener
{
public:
    CPanelCrsMapController(LPanel* parent, QVObjectCursor* multi);
    ~CPanelCrsMapController() override;

    // The multi-player now under the pad's node ID, or null once it left
    // the tree.
    QVObjectCursor* GetMultiPlayer() const;
    CPanelCrsMapRange const& GetRange() const { return fRange; }
    CPanelCrsMapDrag const& GetDrag() const { return fDrag; }
    // The handles' squares of the last drawing, in sub order.
    std::vector<AGRect> const& GetHandleRects() const { return fHandleRects; }
    // Recomputes them from the subs' present values (each drawing does).
    void RebuildHandleRects() const;
    // Whether the grid cache holds an image.
    bool HasGridImage() const { return fGrid.GetCachedImage() != nullptr; }

    // The pads in existence; the shared pictures go with the last one.
    static unsigned int CountPads() { return sPadCount; }

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToGandler(AKTreeActionParam const& param) override;

private:
    AGSize PadSize() const;
    bool IsDrawable() const;
    AGLImage const* HandleTexture(unsigned int index) const;
    static void DrawGrid(AGLContext const& context, double scale, AGRect const& bounds, void const* userData);

    static unsigned int sPadCount;

    QVObjectLink<QVObjectCursor> fMulti;
    CPanelCrsMapRange fRange;
    unsigned int fSubLinksStamp;
    AGLImageCache fGrid;
    mutable std::vector<AGRect> fHandleRects;
    mutable std::array<std::unique_ptr<AGLImage>, kCPanelCrsMapNumberedHandles> fTextures;
    AGLPath fHandlePath;
    CPanelCrsMapDrag fDrag;
};
