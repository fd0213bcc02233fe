#include "widgets/controls/LTabbedControl.h"

#include "widgets/controls/LButton.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A tab keeps its underline across a change of look: the appearance sets
// the button's font afresh from the style, which knows no underline.
// Named outside an anonymous namespace, so that the panel dump names it.
class LTabbedControlTab : public LButtonPush
{
public:
    LTabbedControlTab(LPanel* parent, AKString const& style) : LButtonPush(parent, style) {}

    void SetUnderlined(bool on)
    {
        fUnderlined = on;
        ApplyUnderline();
    }
    void ListenToAppearenceChanged() override
    {
        LButtonPush::ListenToAppearenceChanged();
        ApplyUnderline();
        // A new font changes the widths the titles need.
        if (LPanel* row = GetParent())
            row->ResizePanelSelf();
    }

private:
    void ApplyUnderline()
    {
        AGFont font(GetFont());
        font.SetUnderline(fUnderlined);
        SetFont(font);
    }

    bool fUnderlined = false;
};

LTabbedControl::LTabbedControl(LPanel* parent) : LPanel(parent, 0) {}

LTabbedControl::~LTabbedControl()
{
    // The tabs die with the panel tree after this destructor: they must not
    // keep a delegate that is gone.
    for (LButtonPush* tab : fTabs)
        RemoveNotifier(tab);
}

unsigned int LTabbedControl::AddTab(AKString const& title)
{
    LButtonPush* tab = new LTabbedControlTab(this, AKString(kLTabbedControlTabStyle));
    tab->SetOption(kLButtonOptionKeepState, true);
    tab->SetButtonText(title);
    tab->SetDelegate(this);
    fTabs.Push(tab);
    unsigned int const index = fTabs.Count() - 1;
    if (index == 0) {
        fActive = 0;
        SetUnderline(0, true);
    }
    return index;
}

void LTabbedControl::SetUnderline(unsigned int index, bool on)
{
    if (index >= fTabs.Count())
        return;
    static_cast<LTabbedControlTab*>(fTabs[index])->SetUnderlined(on);
}

bool LTabbedControl::SetState(unsigned int index, bool notify)
{
    if (fTabs.IsEmpty())
        return false;
    index = std::min(index, fTabs.Count() - 1);
    if (index == fActive)
        return false;
    SetUnderline(fActive, false);
    SetUnderline(index, true);
    fActive = index;
    SetShouldRefresh();
    if (notify)
        NotifyDelegate(LMessage(kLTabbedControlMsgChanged, double(index)));
    return true;
}

bool LTabbedControl::IncState(int delta, bool notify)
{
    if (fTabs.IsEmpty())
        return false;
    long long const count = fTabs.Count();
    long long index = (static_cast<long long>(delta) + fActive + count) % count;
    if (index < 0)
        index += count;
    return SetState(static_cast<unsigned int>(index), notify);
}

// Each tab gets the width its title needs and an equal share of what is
// left, so that a long title is not cut while short ones have room to
// spare; tabs without a font share the row equally. Edges fall on whole
// units.
void LTabbedControl::ResizePanelSelf()
{
    if (fTabs.IsEmpty())
        return;
    AGRect const& b = GetLocalBounds();
    double const n = fTabs.Count();
    std::vector<double> needs(fTabs.Count(), 0.0);
    double needed = 0.0;
    for (unsigned int i = 0; i < fTabs.Count(); ++i) {
        AGFont const& font = fTabs[i]->GetFont();
        if (font.IsValid() && !fTabs[i]->GetButtonText().IsEmpty())
            needs[i] = font.GetTextExtent(fTabs[i]->GetButtonText()).width;
        needed += needs[i];
    }
    double const width = b.x2 - b.x1;
    if (needed <= 0.0 || needed > width) {
        double const w = std::floor(width / n + 0.5);
        for (unsigned int i = 0; i < fTabs.Count(); ++i)
            fTabs[i]->SetBounds(AGRect{b.x1 + i * w, b.y1, b.x1 + (i + 1) * w, b.y2});
        return;
    }
    double const share = (width - needed) / n;
    double x = b.x1;
    double edge = b.x1;
    for (unsigned int i = 0; i < fTabs.Count(); ++i) {
        x += needs[i] + share;
        double const next = i + 1 == fTabs.Count() ? b.x2 : std::floor(x + 0.5);
        fTabs[i]->SetBounds(AGRect{edge, b.y1, next, b.y2});
        edge = next;
    }
}

void LTabbedControl::DrawPanelSelf(AGLContext const&) const {}

void LTabbedControl::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (message->code != kLButtonMsgRelease)
        return;
    for (unsigned int i = 0; i < fTabs.Count(); ++i) {
        if (fTabs[i] == from) {
            SetState(i, true);
            return;
        }
    }
}
