/*
 * Shows a row of key icons and labels for a limited time, then fades it out. A description becomes
 * measured items through a cache that lasts for the run, and each tag works on its own copy of
 * them. The state goes from shown to hiding to finished: EvaluateState, called with the current
 * time, starts the hide, and the end of the hide animation sets finished. Labels and box are drawn
 * into a cached image and the icons directly over it, both placed by WalkItems.
 */
#include "docview/floating/CFloatPanelHelper.h"

#include "engine/preferences/QVPrefs.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/controls/LControlResources.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

#include <vector>

namespace {

constexpr double kHeight = 40.0;
constexpr double kShownFor = 2.0;
constexpr double kShowDuration = 0.1;
constexpr double kHideDelay = 0.2;
constexpr double kHideDuration = 0.5;

// The first three stand in the order of kModifierFlags, so one index serves for a modifier's flag
// and its icon. WalkItems uses 3 for Escape and 4 for the remaining kinds.
char const* const kIconNames[5] = {"IconHelpModShift.png", "IconHelpModAlt.png", "IconHelpModCmd.png",
                                   "IconHelpKeyEsc.png", "IconHelpWarning.png"};
unsigned int const kModifierFlags[3] = {kLHelperModShift, kLHelperModAlt, kLHelperModCmd};

// The same font measures the labels in ItemsOf and draws them in DrawContent, so the stored widths
// hold for the drawn text.
AGFont const& TagFont()
{
    static AGFont const font(AKString(kLAppearDefaultFontName), 18.0);
    return font;
}

// Descriptions seen in this run and their measured items, side by side.
struct ItemCache {
    std::vector<AKString> entries;
    std::vector<LHelperItemArray> items;
};

ItemCache& Cache()
{
    static ItemCache cache = [] {
        ItemCache c;
        c.entries.reserve(20);
        c.items.reserve(20);
        return c;
    }();
    return cache;
}

}  // namespace

// The result refers into the cache, and a later call with a new description may move the vector's
// contents. A caller that keeps the items needs a copy, as the constructor takes in fItems.
LHelperItemArray const& CFloatPanelHelper::ItemsOf(AKString const& description)
{
    ItemCache& cache = Cache();
    for (size_t i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i] == description)
            return cache.items[i];
    }
    LHelperItemArray items = LParseHelperItems(description);
    for (unsigned int i = 0; i < items.Count(); ++i)
        items[i].textWidth = TagFont().GetTextExtent(items[i].label).width;
    // Both vectors grow together, since an entry's index is also the index of its items.
    cache.entries.push_back(description);
    cache.items.push_back(items);
    return cache.items.back();
}

CFloatPanelHelper* CFloatPanelHelper::CreateAndShow(LPanel* parent, AKString const& description, bool keepTiming)
{
    if (parent == nullptr || !QVPrefs::sShared.GetGuiShowSimpleHelpers())
        return nullptr;
    auto* const tag = new CFloatPanelHelper(parent, ItemsOf(description), keepTiming);
    AGSize const size = tag->GetPanelExpectedSize();
    tag->SetBounds(AGRect{0.0, 0.0, size.width, size.height});
    tag->AdjustBounds();
    tag->StartAnimationShowHide(true);
    return tag;
}

// Uses parent unchecked; CreateAndShow has already turned a null one away.
CFloatPanelHelper::CFloatPanelHelper(LPanel* parent, LHelperItemArray const& items, bool keepTiming)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, AKString()), fItems(items),
      fKeepTiming(keepTiming), fFont(TagFont()),
      fCache(&CFloatPanelHelper::DrawContent, 4, AKString("FloatPanelHelper"))
{
    UpdatePanelFromAppearence();
}

AGSize CFloatPanelHelper::GetPanelExpectedSize() const { return AGSize{LHelperTagWidth(fItems), kHeight}; }

// Centres the tag across the parent and places it at the top, with y running up. In a parent 600
// high, the 40-high tag spans 540 to 580, half its height below the edge; while the view is locked
// it spans 560 to 600, flush with the edge.
void CFloatPanelHelper::AdjustBounds()
{
    AGRect const& parent = GetParent()->GetLocalBounds();
    AGSize const size = GetPanelExpectedSize();
    LRenderer const* const renderer = GetRenderer();
    bool const locked = renderer != nullptr && renderer->GetMasterMode() > 0;
    double const parentHeight = parent.y2 - parent.y1;
    double const bottom = locked ? parentHeight - size.height : parentHeight - 1.5 * size.height;
    double const x = parent.x1 + ((parent.x2 - parent.x1) - size.width) / 2.0;
    SetBounds(AGRect{x, parent.y1 + bottom, x + size.width, parent.y1 + bottom + size.height});
}

void CFloatPanelHelper::StartAnimationShowHide(bool show)
{
    if (show) {
        fState = kShown;
        fShownUntil = LGetCurrentTime() + kShownFor;
        SetOpacity(0.0);
        StartAnimation(new LAnimationShowHide(this, true, 0.0, 0.0, kShowDuration), true);
    } else {
        fState = kHiding;
        // Fades from the present opacity, so a tag that is not fully shown does not jump first.
        StartAnimation(new LAnimationShowHide(this, false, GetOpacity(), kHideDelay, kHideDuration), true);
    }
}

void CFloatPanelHelper::ReShow()
{
    // The kill comes before the new state and opacity: a last message from a dead hide animation
    // would set kFinished in ListenToAnimation, and the lines below then overrule it.
    KillAnimationOfID(kLAnimationShowHideID);
    fState = kShown;
    fShownUntil = LGetCurrentTime() + kShownFor;
    SetOpacity(1.0);
}

// A tag shown at 10.0 is due after 12.0. With the button held until 15.0 it starts to hide at the
// first call after the release, unless fKeepTiming is set. The test for kShown keeps a hide under
// way from being started again.
void CFloatPanelHelper::EvaluateState(double now)
{
    if (fState == kShown && now > fShownUntil && (fKeepTiming || !LGetCurrentMouseLeftButtonState()))
        StartAnimationShowHide(false);
}

void CFloatPanelHelper::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code == kLAnimationShowMessage) {
        SetOpacity(animation->IsDead() ? 1.0 : message->x);
    } else if (message->code == kLAnimationHideMessage) {
        SetOpacity(message->x);
        if (animation->IsDead())
            fState = kFinished;
    }
    SetShouldRefresh();
}

void CFloatPanelHelper::ListenToAppearenceChanged()
{
    for (unsigned int i = 0; i < 5; ++i)
        LControlLoadPicture(*this, AKString(kIconNames[i]), &fIcons[i]);
    fCache.Invalidate();
    SetShouldRefresh();
}

void CFloatPanelHelper::ResizePanelSelf()
{
    // The path follows the bounds, so it is rebuilt here, and the cached content with it.
    LControlBuildBorderPath(*this, &fBackground, GetLocalBounds(), fAppearence);
    fBackground.Precompute();
    fCache.Invalidate();
}

void CFloatPanelHelper::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

// From x = 20, a Cmd item whose label is 30 wide puts its icon at 20 and its label at 20 + 18 + 8
// = 46; the next item starts at 46 + 30 + 18 = 94. An Escape there has its icon at 94 and its
// label at 120, the same 26 further on.
template <class IconFn, class LabelFn>
void CFloatPanelHelper::WalkItems(double x, IconFn icon, LabelFn label) const
{
    for (unsigned int i = 0; i < fItems.Count(); ++i) {
        LHelperItem const& item = fItems[i];
        if (item.kind == kLHelperItemModifiers) {
            // Shift, Alt, Cmd, each overlapping the last by 6.
            for (unsigned int m = 0; m < 3; ++m) {
                if ((item.flags & kModifierFlags[m]) == 0)
                    continue;
                icon(m, x);
                x += 18.0;
            }
            x += 8.0;
        } else {
            icon(item.kind == kLHelperItemEscape ? 3u : 4u, x);
            x += 26.0;
        }
        label(item, x);
        x += item.textWidth + 18.0;
    }
}

void CFloatPanelHelper::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& b = GetLocalBounds();
    // Back to front: the aureola, the box with its labels, then the icons.
    CDrawFloatAureola(context, fBackground, b, AppearCenter());
    fCache.Draw(context, b, this);
    // The key icons over the content, on the band from 9 to 33.
    WalkItems(
        b.x1 + 20.0,
        [&](unsigned int index, double x) {
            if (!fIcons[index].IsEmpty())
                context.DrawPicture(fIcons[index], AGRect{x, b.y1 + 9.0, x + 24.0, b.y1 + 33.0}, true, 4);
        },
        [](LHelperItem const&, double) {});
}

void CFloatPanelHelper::DrawContent(AGContext const& context, double, AGRect const& bounds, void const* self)
{
    auto const* tag = static_cast<CFloatPanelHelper const*>(self);
    CAppearFloatPanel const& look = tag->fAppearence;
    AGContext copy(context);
    copy.pen = kAGNullPen;
    if (look.fNormalBackColor.GetAlpha() != 0) {
        copy.brush.SetStyleSolid(look.fNormalBackColor);
        copy.DrawRoundedRect(bounds, look.GetBorderRounding());
    }
    copy.brush.SetStyleSolid(look.fNormalFillColor);
    double const y1 = bounds.y1 + 9.0;
    double const y2 = bounds.y1 + 33.0;
    // Starts at the same 20 as the icon walk in DrawPanelSelf; the two must agree or labels and
    // icons drift apart.
    tag->WalkItems(
        bounds.x1 + 20.0, [](unsigned int, double) {},
        [&](LHelperItem const& item, double x) {
            copy.DrawText(item.label, tag->fFont, AGRect{x, y1, x + item.textWidth + 1.0, y2}, -1, 0);
        });
}
