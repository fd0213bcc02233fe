#include "app/plugins/CPluginInstance.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "foundation/values/AKMemoryBlock.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/toolkit/JCStrings.h"
#include "audio/buffers/QXSampleBuffer.h"

CPluginInstance::CPluginInstance(QVPluginDesc const& desc, juce::AudioPluginInstance* plugin)
    : QVPluginInstance(desc), mPlugin(plugin), mEditorEdits(std::make_unique<CPluginEditorEdits>(*this))
{
    mDoorValueCount = mPlugin != nullptr ? mPlugin->getParameters().size() : 0;
    mDoorValues = std::make_unique<DoorValue[]>(static_cast<std::size_t>(std::max(mDoorValueCount, 0)));
}

CPluginInstance::~CPluginInstance()
{
    // An editor must not outlive the plug-in it edits.
    CPluginWindowMgr::sShared.ForgetPluginInstance(GetInstanceID());
}

bool CPluginInstance::SetStateInformation(AKMemoryBlock const& state)
{
    if (state.IsEmpty() || mPlugin == nullptr)
        return false;
    // A block in progress ends first; blocks after it are silent until the
    // state is in.
    mPlugin->suspendProcessing(true);
    mPlugin->setStateInformation(state.Data(), static_cast<int>(state.Size()));
    mPlugin->suspendProcessing(false);
    return true;
}

bool CPluginInstance::GetStateRunningIfStale(AKMemoryBlock* state)
{
    if (state == nullptr)
        return false;
    juce::MemoryBlock bytes;
    if (mPlugin != nullptr) {
        LowHandParametersToPlugin();
        mPlugin->getStateInformation(bytes);
    }
    if (bytes.getSize() == 0) {
        state->Free();
        return false;
    }
    state->Assign(bytes.getData(), static_cast<unsigned int>(bytes.getSize()));
    return true;
}

void CPluginInstance::LowHandParametersToPlugin()
{
    // The toolkit's LV2 host hands a parameter's value to the plug-in's port
    // when it runs the plug-in: a value set since its last run (none run
    // while nothing plays) would be missing from the state. A run of no
    // frames, which an LV2 plug-in must take, hands them over and makes no
    // sound.
    if (mPlugin->getPluginDescription().pluginFormatName != "LV2")
        return;
    for (;;) {
        if (IsStateCurrent())
            return;
        juce::ScopedTryLock const processing(mPlugin->getCallbackLock());
        if (mPlugin->isSuspended())
            return;
        if (!processing.isLocked()) {
            // A block in progress: it may hand the values over itself.
            std::this_thread::yield();
            continue;
        }
        unsigned int const handed = mValuesSet.load(std::memory_order_acquire);
        // A plug-in not prepared (no device) is run only between a
        // preparation and its release.
        bool const prepared = mWorkBuffer.getNumSamples() > 0;
        juce::MemoryBlock before;
        mPlugin->getStateInformation(before);
        mBeingPrepared.store(true, std::memory_order_relaxed);
        if (!prepared)
            LowPrepareKeepingValues(mPlugin->getSampleRate() > 0.0 ? mPlugin->getSampleRate() : 44100.0, 1);
        juce::AudioBuffer<float> none(
            std::max(mPlugin->getTotalNumInputChannels(), mPlugin->getTotalNumOutputChannels()), 0);
        juce::MidiBuffer midi;
        mPlugin->processBlock(none, midi);
        if (!prepared)
            mPlugin->releaseResources();
        mBeingPrepared.store(false, std::memory_order_relaxed);
        mValuesRun.store(handed, std::memory_order_release);
        juce::MemoryBlock after;
        mPlugin->getStateInformation(after);
        mEditorEdits->NoteHandOver(before, after);
        return;
    }
}

void CPluginInstance::LowPrepareKeepingValues(double sampleRate, int frames)
{
    juce::Array<juce::AudioProcessorParameter*> const& parameters = mPlugin->getParameters();
    int const count = std::min(parameters.size(), mDoorValueCount);
    std::vector<float> values(static_cast<std::size_t>(count));
    std::vector<unsigned int> ended(static_cast<std::size_t>(count));
    // The sets ended before the value is read are in it; one in flight then,
    // or begun later, is seen at the put-back.
    for (int i = 0; i < count; ++i) {
        ended[static_cast<std::size_t>(i)] = mDoorValues[i].ended.load(std::memory_order_acquire);
        values[static_cast<std::size_t>(i)] = parameters[i]->getValue();
    }
    bool const wasBeingPrepared = mBeingPrepared.exchange(true, std::memory_order_relaxed);
    mPlugin->prepareToPlay(sampleRate, frames);
    for (int i = 0; i < count; ++i)
        LowPutBack(i, values[static_cast<std::size_t>(i)], ended[static_cast<std::size_t>(i)]);
    mBeingPrepared.store(wasBeingPrepared, std::memory_order_relaxed);
}

void CPluginInstance::LowPutBack(int index, float read, unsigned int ended)
{
    DoorValue& door = mDoorValues[index];
    juce::AudioProcessorParameter* const parameter = mPlugin->getParameters()[index];
    for (;;) {
        unsigned int const now = door.begun.load(std::memory_order_acquire);
        if (door.ended.load(std::memory_order_acquire) != now) {
            // A door's set in flight: its value is the one to keep.
            std::this_thread::yield();
            continue;
        }
        float const wanted = now == ended ? read : door.value.load(std::memory_order_acquire);
        if (parameter->getValue() != wanted)
            parameter->setValue(wanted);
        // No set began since the count was read: a later one writes after
        // this put-back and stands.
        if (door.begun.load(std::memory_order_acquire) == now)
            return;
    }
}

void CPluginInstance::PrepareAudioResources(QVAudioInfo const& info)
{
    int const channels = static_cast<int>(std::max(GetInputChannelCount(), GetOutputChannelCount()));
    int const frames = static_cast<int>(std::min<unsigned long long>(info.frameCount, 1u << 30));
    mWorkBuffer.setSize(channels, frames);
    if (mPlugin != nullptr)
        LowPrepareKeepingValues(std::floor(info.sampleRate + 0.5), frames);
}

void CPluginInstance::ReleaseAudioResources()
{
    mWorkBuffer.setSize(0, 0);
    if (mPlugin != nullptr)
        mPlugin->releaseResources();
}

bool CPluginInstance::SetBypassed(unsigned int bypass)
{
    if (!QVPluginInstance::SetBypassed(bypass))
        return false;
    CPluginWindowMgr::sShared.NotifyPluginBypassHasChanged(GetInstanceID());
    return true;
}

bool CPluginInstance::ShowPluginWindow(bool show)
{
    return CPluginWindowMgr::sShared.ShowPluginWindow(GetInstanceID(), show);
}

unsigned int CPluginInstance::GetParameterCount() const
{
    if (mPlugin == nullptr)
        return 0;
    int const count = mPlugin->getParameters().size();
    return count > 0 ? static_cast<unsigned int>(count) : 0u;
}

AKString CPluginInstance::GetParameterName(unsigned int index) const
{
    if (index >= GetParameterCount())
        return AKString();
    return JC2AKString(mPlugin->getParameters()[static_cast<int>(index)]->getName(1024));
}

double CPluginInstance::GetParameterValue(unsigned int index) const
{
    if (index >= GetParameterCount())
        return 0.0;
    return mPlugin->getParameters()[static_cast<int>(index)]->getValue();
}

void CPluginInstance::SetParameterValue(unsigned int index, double value)
{
    if (index >= GetParameterCount() || static_cast<int>(index) >= mDoorValueCount)
        return;
    DoorValue& door = mDoorValues[index];
    float const set = static_cast<float>(value);
    door.begun.fetch_add(1, std::memory_order_acq_rel);
    mPlugin->getParameters()[static_cast<int>(index)]->setValue(set);
    door.value.store(set, std::memory_order_release);
    door.ended.fetch_add(1, std::memory_order_acq_rel);
    NoteValueSet();
}

void CPluginInstance::ApplyRTFilterSelf(QXSampleBuffer<double>* block, bool /*appliedBypass*/,
                                        bool renderBypassed) const
{
    if (block == nullptr || mPlugin == nullptr || block->ChannelCount() == 0)
        return;
    int const channels = mWorkBuffer.getNumChannels();
    unsigned int const inputs = std::min<unsigned int>(GetInputChannelCount(), static_cast<unsigned int>(channels));
    unsigned int const outputs = std::min<unsigned int>(GetOutputChannelCount(), static_cast<unsigned int>(channels));
    unsigned long long const prepared = static_cast<unsigned long long>(mWorkBuffer.getNumSamples());
    if (inputs == 0 || outputs == 0 || prepared == 0)
        return;
    // The values set before the block starts are the ones it hands over.
    unsigned int const handed = mValuesSet.load(std::memory_order_acquire);
    bool ran = true;
    // A block longer than the plug-in was prepared for goes through in
    // chunks of the prepared length, each its own call.
    unsigned long long const frames = block->FrameCount();
    for (unsigned long long first = 0; first < frames; first += prepared)
        ran = LowProcessChunk(block, first, static_cast<int>(std::min(prepared, frames - first)), inputs, outputs,
                              renderBypassed) &&
              ran;
    if (ran)
        mValuesRun.store(handed, std::memory_order_release);
}

bool CPluginInstance::LowProcessChunk(QXSampleBuffer<double>* block, unsigned long long first, int n,
                                      unsigned int inputs, unsigned int outputs, bool renderBypassed) const
{
    unsigned int const blockChannels = block->ChannelCount();
    for (unsigned int j = 0; j < inputs; ++j) {
        double const* source = block->SamplePtrConst(j % blockChannels, first);
        float* target = mWorkBuffer.getWritePointer(static_cast<int>(j));
        if (source == nullptr)
            std::fill(target, target + n, 0.0f);
        else
            std::transform(source, source + n, target, [](double x) { return static_cast<float>(x); });
    }
    // A view of the work buffer's first n frames: its channel table lives
    // inside the view, so nothing is allocated.
    juce::AudioBuffer<float> chunk(mWorkBuffer.getArrayOfWritePointers(), mWorkBuffer.getNumChannels(), n);
    // Whether the plug-in ran: only then did it take the values set.
    bool ran = false;
    {
        juce::ScopedTryLock const processing(mPlugin->getCallbackLock());
        if (!processing.isLocked() || mPlugin->isSuspended()) {
            chunk.clear();
        } else if (renderBypassed) {
            mPlugin->processBlockBypassed(chunk, mNoMidi);
        } else {
            mPlugin->processBlock(chunk, mNoMidi);
            ran = true;
        }
    }

    for (unsigned int j = 0; j < blockChannels; ++j) {
        double* target = block->SamplePtr(j, first);
        if (target == nullptr)
            continue;
        float const* source = mWorkBuffer.getReadPointer(static_cast<int>(j % outputs));
        std::transform(source, source + n, target, [](float x) { return static_cast<double>(x); });
    }
    return ran;
}

juce::AudioProcessorEditor* CPluginInstance::CreatePluginEditorIfNeeded()
{
    if (mPlugin == nullptr)
        return nullptr;
    // Taken before the editor is made: values it sends back as it opens,
    // the ones the plug-in has, change nothing.
    mEditorEdits->TakeStateAsSeen();
    juce::AudioProcessorEditor* editor = mPlugin->createEditorIfNeeded();
    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor(*mPlugin);
    editor->setName(AK2JCString(GetName()));
    return editor;
}
