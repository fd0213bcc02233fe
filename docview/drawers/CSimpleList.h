#pragma once

// CSimpleList: the scrolling list of named rows shown in the sounds,
// players and plug-ins drawers. Each row shows a name, optionally a square
// of its tag colour at the left, a warning icon at the right when warned,
// and a translucent overlay over the part still loading. The list scrolls
// vertically under an overlay scroller whose bottom strip hands holds and
// sideways flicks to the rows; a press on a row ('SLCI') and a double click
// on a warned row ('SLDI') go to the list's delegate with the row index as
// the message value.
//
// Map space: x from 0 to the width, y from 0 (bottom) to (n + 1) × 32
// (top) for n rows; row i (0 at the top) covers y from (n − i) × 32 to
// (n − i) × 32 + 31 and the lowest pitch stays empty. Names, stripes, tags
// and icons are drawn once per cached page; only the loading overlays are
// drawn every frame, so progress changes never drop the cache.
//
// Message thread only.

#include "foundation/containers/ATArray.h"
#include "foundation/containers/ATNumberArray.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/gl/AGLImageCacheScrolled.h"
#include "graphics/images/AGImage.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/scales/LPanelScalable.h"

class AGContext;
class CSimpleList;
class LSandwichScroller;
class LSandwichScrollerBottom;
class LSharedScale;

// Messages to the list's delegate; the value is the row index.
constexpr unsigned int kCSimpleListMsgPress = LFourCC("SLCI");
constexpr unsigned int kCSimpleListMsgDoubleClick = LFourCC("SLDI");

// Row pitch and painted height, in map units.
constexpr double kCSimpleListRowPitch = 32.0;
constexpr double kCSimpleListRowHeight = 31.0;

// Colours (alpha in the high byte).
constexpr AGColor kCSimpleListColorBackground0 = AGColor(0x28646464u);
constexpr AGColor kCSimpleListColorBackground1 = AGColor(0x28282828u);
constexpr AGColor kCSimpleListColorText = AGColor(0xf0ffffffu);
constexpr AGColor kCSimpleListColorTagBorder = AGColor(0x78ffffffu);
constexpr AGColor kCSimpleListColorProgress = AGColor(0x3cffffffu);

// The warning icon of warned rows, from the resources.
extern char const* const kCSimpleListWarningIconName;  // "LayIconWarning.png"

// Panel option of the rows panel: no style border.
constexpr unsigned int kCSimpleListRowsOptionNoBorder = 0x2;

struct CSimpleListRow {
    AKString name;
    // Drawn only while the list shows left tags.
    AGColor tagColor = AGColor(0);
    // Shows the warning icon; only warned rows take double clicks.
    bool warned = false;
    // The loaded fraction; 1 is complete.
    double progress = 1.0;
};

typedef ATArray<CSimpleListRow> CSimpleListRowArray;
typedef ATNumberArray<double, double, 0> CSimpleListProgressArray;

// The rows panel of a simple list, on the list's two scales.
class CInternalList : public LPanelScalable, public LAppearenceClient
{
public:
    CInternalList(CSimpleList* owner, LSharedScale* x, LSharedScale* y, AKString const& style);

    bool SwapList(CSimpleListRowArray* rows);
    bool SetProgresses(CSimpleListProgressArray const& values);
    bool ResetList();
    bool SetShowLeftTags(bool show);
    AGPoint GetDragSourceWindowPos(int row) const;

    CSimpleListRowArray const& GetRows() const { return fRows; }
    bool IsShowingLeftTags() const { return fShowLeftTags; }
    AGImage const& GetWarningIcon() const { return fWarningIcon; }

    // The row index under a map height, or -1 outside the rows.
    int RowAtMapY(double y) const;
    // The map rectangle of a row: x over the page, y over its painted height.
    AGRect RowMapRect(int row, AGRect const& page) const;

    // Recomputes both scales' intervals; toTop puts the first row at the
    // top of the page, otherwise the page keeps its top.
    void LowUpdateScales(bool toTop);

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;
    void ListenToAppearenceChanged() override;

private:
    static void DrawContentProc(AGContext const& context, double pixelsPerPoint, AGRect const& bounds,
                                AGRect const& content, void const* self);
    void DrawContent(AGContext const& context, AGRect const& bounds, AGRect const& content) const;
    // Drops the tiles and asks for a redraw.
    void ContentChanged();
    // The row under a local point, or -1.
    int RowAtLocal(AGPoint const& local) const;

    CSimpleList* fOwner;
    CSimpleListRowArray fRows;
    bool fShowLeftTags = false;
    LAppearBase fAppear;
    AGImage fWarningIcon;
    AGLImageCacheScrolled fCache;
};

class CSimpleList : public LPanel
{
public:
    CSimpleList(LPanel* parent, AKString const& style);
    // Deletes the Y scale, then the X scale, before the panels go.
    ~CSimpleList() override;

    // Each returns true when something changed.

    // The list takes the rows; the caller's array comes back empty (null
    // empties the list). A list that was empty, seen whole or shrinks shows
    // its top; a growing one keeps its page.
    bool SwapList(CSimpleListRowArray* rows) { return fList->SwapList(rows); }
    // Progress of the first rows, in order; the cache is kept.
    bool SetProgresses(CSimpleListProgressArray const& values) { return fList->SetProgresses(values); }
    // False when already empty.
    bool ResetList() { return fList->ResetList(); }
    bool SetShowLeftTags(bool show) { return fList->SetShowLeftTags(show); }
    // The window point where a drag of the row starts (near its left end,
    // at its vertical centre); the null point for an invalid row.
    AGPoint GetDragSourceWindowPos(int row) const { return fList->GetDragSourceWindowPos(row); }

    CSimpleListRowArray const& GetRows() const { return fList->GetRows(); }
    CInternalList* GetRowsPanel() const { return fList; }
    LSharedScale* GetScaleY() const { return fScaleY; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    LSharedScale* fScaleX;
    LSharedScale* fScaleY;
    LSandwichScrollerBottom* fBottom;
    CInternalList* fList;
    LSandwichScroller* fScroller;
};
