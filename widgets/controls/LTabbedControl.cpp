#include "widgets/controls/LTabbedControl.h"

#include "widgets/controls/LButton.h"

#include <algorithm>
#include <cmath>

namespace {

// A tab keeps its underline across a change of look: the appearance sets
// the button's font afresh from the style, which knows no underline.
class LTab : public LButtonPush
{
public:
    LTab(LPanel* parent, AKString const& style) : LButtonPush(parent, style) {}

    void SetUnderlined(bool on)
    {
        fUnderlined = on;
        ApplyUnderline();
    }
    void ListenToAppearenceChanged() override
    {
        LButtonPush::ListenToAppearenceChanged();
        ApplyUnderline();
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

}  // namespace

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
    LButtonPush* tab = new LTab(this, AKString(kLTabbedControlTabStyle));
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
    static_cast<LTab*>(fTabs[index])->SetUnderlined(on);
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

void LTabbedControl::ResizePanelSelf()
{
    if (fTabs.IsEmpty())
        return;
    AGRect const& b = GetLocalBounds();
    double const n = fTabs.Count();
    double const w = std::floor((b.x2 - b.x1) / n + 0.5);
    for (unsigned int i = 0; i < fTabs.Count(); ++i)
        fTabs[i]->SetBounds(AGRect{b.x1 + i * w, b.y1, b.x1 + (i + 1) * w, b.y2});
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
