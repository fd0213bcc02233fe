#include "app/menus/CMenuBarComponent.h"

CMenuBarComponent::CMenuBarComponent(juce::MenuBarModel* model) : juce::MenuBarComponent(model) {}

CMenuBarComponent::~CMenuBarComponent() { mFlashEnd.stopTimer(); }

void CMenuBarComponent::menuCommandInvoked(juce::MenuBarModel*,
                                           juce::ApplicationCommandTarget::InvocationInfo const& info)
{
    juce::MenuBarModel* const model = getModel();
    if (model == nullptr || (info.commandFlags & juce::ApplicationCommandInfo::dontTriggerVisualFeedback) != 0)
        return;
    // The titles are the bar's children, in the order of the model's names.
    juce::StringArray const names = model->getMenuBarNames();
    for (int i = 0; i < names.size() && i < getNumChildComponents(); ++i) {
        if (!model->getMenuForIndex(i, names[i]).containsCommandItem(info.commandID))
            continue;
        HighlightTitleAt(getChildComponent(i)->getBounds().getCentre());
        mFlashEnd.startTimer(kFlashMilliseconds);
        return;
    }
}

void CMenuBarComponent::EndFlash()
{
    // The pointer's place alone would highlight the title under a modal
    // window or another program's window lying over the bar.
    bool const hearsThePointer = !isCurrentlyBlockedByAnotherModalComponent() && isMouseOver(true);
    HighlightTitleAt(hearsThePointer ? getMouseXYRelative() : juce::Point<int>(-1, -1));
}

void CMenuBarComponent::HighlightTitleAt(juce::Point<int> point)
{
    // The toolkit's bar takes the title under a pointer that enters it at
    // that point; it keeps its highlighted title to itself otherwise.
    juce::MouseInputSource const source = juce::Desktop::getInstance().getMainMouseSource();
    juce::Time const now = juce::Time::getCurrentTime();
    juce::MouseEvent const enter(source, point.toFloat(), juce::ModifierKeys::currentModifiers,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, this, this, now, point.toFloat(), now, 0, false);
    juce::MenuBarComponent::mouseEnter(enter);
}
