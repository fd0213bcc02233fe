#include "insp/view/CInspView.h"

#include "app/documents/CDocViewBridge.h"
#include "app/documents/CDocument.h"
#include "viewhost/bridge/CRendererBridge.h"
#include "docview/selection/CTreeSelector.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/preferences/QVPrefs.h"
#include "app/toolkit/JCStrings.h"
#include "insp/rubrics/CInspRubricObject.h"
#include "insp/rubrics/CInspRubricSeqParams.h"
#include "insp/rubrics/CInspRubricPlayer.h"
#include "insp/rubrics/CInspRubricSelection.h"
#include "insp/rubrics/CInspRubricTrackParams.h"
#include "insp/view/CInspTreeSelectorLookup.h"
#include "tree/selection/AKTreeActionParam.h"

#include <algorithm>

bool CInspView::sIsFloatHighPrecision = false;

CInspView::CInspView(CDocument* document, CRendererBridge* bridge)
    : CInspView(document, bridge != nullptr ? &bridge->GetRendererTreeSelector() : nullptr)
{}

CInspView::CInspView(QVDocument* document, CTreeSelector* selector) : mDocument(document), mSelector(selector)
{
    setName("Inspector");
    setVisible(false);
    mViewport.setScrollBarsShown(true, false);
    mViewport.setViewedComponent(&mContent, false);
    addAndMakeVisible(mViewport);
    LowCreateRubrics();
}

CInspView::~CInspView()
{
    giveMeIdling(false);
    while (!mRubrics.empty())
        mRubrics.pop_back();
    mViewport.setViewedComponent(nullptr, false);
}

void CInspView::LowCreateRubrics()
{
    mRubrics.reserve(24);
    mRubrics.emplace_back(new CInspRubricEmpty(mDocument));
    mRubrics.emplace_back(new CInspRubricObject(mDocument));
    mRubrics.emplace_back(new CInspRubricSelection(mDocument));
    mRubrics.emplace_back(new CInspRubricSeqParams(mDocument));
    mRubrics.emplace_back(new CInspRubricPlayer(mDocument));
    mRubrics.emplace_back(new CInspRubricTrackParams(mDocument));
    mRubrics.emplace_back(new CInspRubricTrackRoute(mDocument));
    mRubrics.emplace_back(new CInspRubricTrackRegions(mDocument));
    mRubrics.emplace_back(new CInspRubricPlugin(mDocument));
    mRubricEmpty = mRubrics[kCInspRubricEmpty].get();
    mRubricObject = mRubrics[kCInspRubricObject].get();
    for (auto const& rubric : mRubrics)
        mContent.addChildComponent(rubric.get());
}

CInspRubric* CInspView::GetRubric(unsigned int index) const
{
    return index < mRubrics.size() ? mRubrics[index].get() : nullptr;
}

CTreeSelector* CInspView::LowFindTreeSelector()
{
    if (mSelector == nullptr)
        mSelector = CInspFindTreeSelector(mDocument);
    return mSelector;
}

void CInspView::OpenView(bool show)
{
    if (show == isVisible())
        return;
    setVisible(show);  // visibilityChanged sets the select mode and the idling
}

void CInspView::visibilityChanged()
{
    bool const shown = isVisible();
    if (shown == mHoldsSelectMode)
        return;
    mHoldsSelectMode = shown;
    if (CTreeSelector* const selector = LowFindTreeSelector())
        selector->SetTreeSelectMode(kCTreeSelectModeInspector, shown);
    giveMeIdling(shown);
}

void CInspView::resized()
{
    mViewport.setBounds(getLocalBounds());
    LowSetPlaceOfRubrics();
}

void CInspView::LowSetPlaceOfRubrics()
{
    // The blocks decide whether the column scrolls, the one that takes the
    // rest counting for its least height (else a short column leaves it no
    // room and no way to reach it): the content is then as tall as they are,
    // less wide by the scroll bar.
    int needed = 0;
    for (auto const& rubric : mRubrics)
        if (rubric->IsRubricActive()) {
            int const expected = rubric->GetExpectedHeight();
            needed += expected < 0 ? CInspRubric::kRestLeastHeight : expected;
        }
    bool const scrolls = needed > getHeight();
    int const width = std::max(0, getWidth() - (scrolls ? mViewport.getScrollBarThickness() : 0));
    int const height = std::max(getHeight(), needed);
    mContent.setSize(width, height);
    int y = 0;
    for (auto const& rubric : mRubrics) {
        if (!rubric->IsRubricActive())
            continue;
        int h = rubric->GetExpectedHeight();
        if (h < 0)
            h = std::max(CInspRubric::kRestLeastHeight, height - y);
        rubric->setBounds(0, y, width, h);
        y += h;
    }
}

void CInspView::UpdateTreeSelInfo()
{
    CTreeSelector* const selector = LowFindTreeSelector();
    bool const selecting = selector != nullptr && selector->GetTreeSelectMode() != 0;
    // What was typed for the objects shown goes to them before the column
    // turns to the new selection (Ctrl+D selects the copy while a field
    // still holds the keys). A commit that runs a command (a rename)
    // selects its object: the selection the person made is put back.
    AKTreeSel const wanted = selecting ? selector->GetCurrentTreeSel() : kAKNullTreeSel;
    unsigned int const stamp = selector != nullptr ? selector->GetChangeStamp() : 0;
    for (auto const& rubric : mRubrics)
        if (rubric->IsRubricActive())
            rubric->CommitTypedFields();
    if (selecting) {
        if (selector->GetChangeStamp() != stamp) {
            AKTreeActionParam param(wanted.GetTree());
            param.SetResultTreeSel(wanted);
            selector->ApplyResultTreeSel(param);
        }
    }
    AKTreeSel const& selection = selecting ? selector->GetCurrentTreeSel() : kAKNullTreeSel;
    for (auto const& rubric : mRubrics)
        rubric->SetCurrentTreeSel(selection);
    if (mRubricObject->IsRubricActive())
        mRubricObject->SetRubricTitle(AK2JCString(QVTreeSel_GetDescription2(selection)));
    LowShowActiveRubrics();
}

void CInspView::LowShowActiveRubrics()
{
    static_cast<CInspRubricEmpty*>(mRubricEmpty)->SetForcedActive(!mRubricObject->IsRubricActive());
    for (auto const& rubric : mRubrics) {
        bool const active = rubric->IsRubricActive();
        if (active)
            rubric->RefreshAllDatas();
        rubric->setVisible(active);
    }
    LowSetPlaceOfRubrics();
}

void CInspView::idlingCallback()
{
    CTreeSelector* const selector = LowFindTreeSelector();
    unsigned int const stamp = selector != nullptr ? selector->GetChangeStamp() : kAKNullStampSync + 1;
    if (stamp != mLastSelStamp) {
        mLastSelStamp = stamp;
        UpdateTreeSelInfo();
    }
    // A rubric whose object left the tree (an undo, a deletion) goes at
    // once, and comes back with it, even while the selection says nothing
    // new.
    bool changed = false;
    for (auto const& rubric : mRubrics) {
        bool const active = rubric->IsRubricActive();
        if (active)
            rubric->OnIdlingCallback();
        changed = changed || active != rubric->isVisible();
    }
    if (changed)
        LowShowActiveRubrics();
}

juce::Component* CInspViewCreate(CDocument* document, CDocWindow*)
{
    // The precision is the preference's at the first window, after the
    // preferences were loaded; later changes take effect at the next start.
    static bool const sPrecisionTaken = [] {
        CInspView::sIsFloatHighPrecision = QVPrefs::sShared.GetGeneralInspFloatHighPrec();
        return true;
    }();
    (void)sPrecisionTaken;
    return new CInspView(static_cast<QVDocument*>(document), static_cast<CTreeSelector*>(nullptr));
}
