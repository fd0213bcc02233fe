#pragma once

// CListDrawer: what the sounds, players and plug-ins drawers share. Each is
// the content panel of an LDrawerForLayer that the control layer creates,
// places and slides; it shows a title, a subtitle, two buttons (an action
// on a double click, Close on a click) and a simple list of items. A press
// on a row starts dragging the row's item from the drawer; the drawer's
// list follows its source's change stamps every frame while the drawer is
// open, and not at all while it is closed (the null stamps it starts with
// make the first open refresh).
//
// Layout: a 250 × 500 reference (origin bottom left) mapped onto the
// drawer's bounds: title and subtitle at the top left, the two buttons at
// the top right, the list below them.
//
// Message thread only.

#include "foundation/text/AKString.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LWatcher.h"

class CRenderer;
class CSimpleList;
class LAutoResizer;
class LButtonPush;
class LDrawerForLayer;
class LStaticText;

// Styles shared by the three drawers.
extern char const* const kCListDrawerTitleStyle;     // "DrawerSttTitle"
extern char const* const kCListDrawerSubtitleStyle;  // "DrawerSttSubTitle"

// The reference rectangle of the layout.
constexpr double kCListDrawerReferenceWidth = 250.0;
constexpr double kCListDrawerReferenceHeight = 500.0;

// What a drawer is made of.
struct CListDrawerSetup {
    char const* title;
    char const* actionStyle;
    char const* closeStyle;
    unsigned int drawerTooltip;
    unsigned int actionTooltip;
    unsigned int closeTooltip;
};

class CListDrawer : public LPanel, public LDelegate, public LWatcher
{
public:
    CListDrawer(LDrawerForLayer* drawer, CListDrawerSetup const& setup);
    ~CListDrawer() override;

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

    // "No Item", "1 Item" or "<count> Items".
    static AKString CountText(unsigned int count);

    // The document's renderer; null when the drawer is in another renderer.
    CRenderer* GetDocRenderer() const;
    LStaticText* GetTitle() const { return fTitle; }
    LStaticText* GetSubtitle() const { return fSubtitle; }
    LButtonPush* GetActionButton() const { return fAction; }
    LButtonPush* GetCloseButton() const { return fClose; }
    CSimpleList* GetList() const { return fList; }

    // Starts dragging the item of a row from this drawer; false when the
    // row is refused or no drag could start.
    bool StartRowDrag(int row);

protected:
    // The drag of a row's item with its copy kind; false refuses the row.
    virtual bool MakeRowDragSource(int row, LDragSource* source, LDragCopyKind* kind) const = 0;
    // The action button's double click.
    virtual void DoAction() = 0;
    // A double click on a warned row.
    virtual void DoRowDoubleClick(int) {}
    // Every frame while the drawer is open.
    virtual void WatchWhileOpen() = 0;
    // Room for the subclass's own widgets in the layout.
    virtual void LayoutMore(LAutoResizer const&) {}

    // A drag source of the type with "ID" as an unsigned number.
    static LDragSource MakeDragSource(char const* type, unsigned long long id, AKString const& label);
    // A drag over the drawer: false for a kind the drawer does not take;
    // otherwise sets the localised hint, slides the drawer in on enter and
    // out on leave, and answers true only for the drop, which the caller then
    // performs.
    bool IsDropToPerform(LDragSource const& drag, LDragMode mode, char const* hintKey, AKString& hint);

private:
    LDrawerForLayer* fDrawer;
    LStaticText* fTitle;
    LStaticText* fSubtitle;
    LButtonPush* fAction;
    LButtonPush* fClose;
    CSimpleList* fList;
};
