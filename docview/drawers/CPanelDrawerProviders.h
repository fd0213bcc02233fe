#pragma once

// CPanelDrawerProviders: the sounds drawer. It lists every loaded sound of
// the application (sorted by file name, with its tag colour, a warning when
// its file is lost or unusable, and the part still loading dimmed), shows
// the count and the memory held, and blinks its indicator while sounds
// load. A sound dragged out of it is used where it is dropped (a slate, a
// track); a lost sound cannot be dragged, and a double click on it asks for
// a replacement file. Sound files dropped on it from the system are loaded.
// Its Add button (double click) asks for sound files to load.
//
// The tag squares show while the view mode toggled by the regions command
// is on.
//
// Message thread only.

#include "audio/providers/QVProviderID.h"
#include "docview/drawers/CListDrawer.h"
#include "foundation/containers/ATArray.h"
#include "widgets/dragdrop/LDropTarget.h"

class LSimpleBlink;

extern char const* const kCPanelDrawerProvidersIndicatorStyle;  // "DrawerProvButCloseBlink"

class CPanelDrawerProviders : public CListDrawer, public LDropTarget
{
public:
    explicit CPanelDrawerProviders(LDrawerForLayer* drawer);

    bool DoDragCatchSelf(AKString const& type) const override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;

    // full: the rows again (or an empty list); otherwise only the progress
    // values. Then the subtitle and the indicator.
    void LowUpdateList(bool full);

    LSimpleBlink* GetIndicator() const { return fIndicator; }
    // The provider of each row, as last listed.

protected:
    bool MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const override;
    void DoAction() override;
    void DoRowDoubleClick(int row) override;
    void WatchWhileOpen() override;
    void LayoutMore(LAutoResizer const& resizer) override;

private:
    class QVProvider* RowProvider(int row) const;
    bool ShowsTags() const;

    LSimpleBlink* fIndicator = nullptr;
    ATArray<QVProviderID> fRowIDs;
    unsigned int fListStamp;
    unsigned int fLoadStamp;
    bool fTagsShown = false;
};
