/*
 * Turns the toolkit's change notices into a modified mark on the playable. The listener callbacks
 * lead to Told, which filters them and posts a deferred check; that check takes a fresh snapshot,
 * compares it with mSeen and marks only on a difference. TakeStateAsSeen sets the baseline, so it
 * has to run before the editor can send anything.
 */
#include "app/plugins/CPluginEditorEdits.h"

#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "audio/plugins/QVPluginMgr.h"
#include "engine/objects/QVObjectPlayable.h"

CPluginEditorEdits::CPluginEditorEdits(CPluginInstance& instance) : mInstance(instance)
{
    if (juce::AudioPluginInstance* const plugin = mInstance.GetToolkitPlugin())
        plugin->addListener(this);
}

CPluginEditorEdits::~CPluginEditorEdits()
{
    // Listening stops first, so no notice can post a new check after the pending one is cancelled.
    if (juce::AudioPluginInstance* const plugin = mInstance.GetToolkitPlugin())
        plugin->removeListener(this);
    cancelPendingUpdate();
}

CPluginEditorEdits::Seen CPluginEditorEdits::Look() const
{
    Seen seen;
    if (juce::AudioPluginInstance* const plugin = mInstance.GetToolkitPlugin()) {
        for (juce::AudioProcessorParameter const* parameter : plugin->getParameters())
            seen.values.push_back(parameter->getValue());
        plugin->getStateInformation(seen.state);
    }
    return seen;
}

void CPluginEditorEdits::TakeStateAsSeen() { mSeen = Look(); }

void CPluginEditorEdits::MarkCarrierModified()
{
    QVObjectPlayable* playable = nullptr;
    if (QVPluginMgr::sShared.RetrieveOwnerObject(mInstance.GetInstanceID(), nullptr, &playable, nullptr) &&
        playable != nullptr)
        playable->SetModified(true);
}

void CPluginEditorEdits::NoteHandOver(juce::MemoryBlock const& before, juce::MemoryBlock const& after)
{
    // If mSeen differs from the state before the run, an unchecked edit is waiting, and its
    // difference must survive.
    if (mSeen.state == before)
        mSeen.state = after;
}

void CPluginEditorEdits::audioProcessorParameterChanged(juce::AudioProcessor*, int, float)
{
    // Whoever changed it, the plug-in's state lacks the value until it runs.
    mInstance.NoteValueSet();
    Told();
}

void CPluginEditorEdits::audioProcessorChanged(juce::AudioProcessor*, ChangeDetails const& details)
{
    // A latency or a bus layout changed is not the person's edit.
    if (details.parameterInfoChanged || details.programChanged || details.nonParameterStateChanged)
        Told();
}

void CPluginEditorEdits::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) { Told(); }

void CPluginEditorEdits::Told()
{
    // The values the toolkit puts back as the instance prepares its plug-in
    // are not an edit.
    if (mInstance.IsBeingPrepared())
        return;
    // The thread test comes first, so the window manager is asked on the message thread only.
    // Notices that arrive before the check runs merge into one.
    if (juce::MessageManager::existsAndIsCurrentThread() &&
        CPluginWindowMgr::sShared.GetPluginWindow(mInstance.GetInstanceID(), true) != nullptr)
        triggerAsyncUpdate();
}

void CPluginEditorEdits::handleAsyncUpdate()
{
    Seen now = Look();
    if (now == mSeen)
        return;
    // The new snapshot becomes the baseline, so the same edit marks once.
    mSeen = std::move(now);
    MarkCarrierModified();
}
