#include "app/plugins/CPluginInstance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "foundation/values/AKMemoryBlock.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/toolkit/JCStrings.h"
#include "audio/buffers/QXSampleBuffer.h"

CPluginInstance::CPluginInstance(QVPluginDesc const& desc, juce::AudioPluginInstance* plugin)
    : QVPluginInstance(desc), mPlugin(plugin), mEditorEdits(std::make_unique<CPluginEditorEdits>(*this))
{}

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

bool CPluginInstance::GetStateInformation(AKMemoryBlock* state) const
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

void CPluginInstance::LowHandParametersToPlugin() const
{
    // The toolkit's LV2 host hands a parameter's value to the plug-in's port
    // when it runs the plug-in: a value set since its last block (none run
    // while nothing plays) would be missing from the state. A run of no
    // frames, which an LV2 plug-in must take, hands them over and makes no
    // sound. A block running now hands them over itself.
    if (mPlugin->getPluginDescription().pluginFormatName != "LV2")
        return;
    // A plug-in that plays runs again within a block: it is not held from
    // its next block (which would be silence).
    long long const sinceRun = std::chrono::steady_clock::now().time_since_epoch().count() - mLastRun.load();
    if (sinceRun <
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(500)).count())
        return;
    juce::ScopedTryLock const processing(mPlugin->getCallbackLock());
    if (!processing.isLocked() || mPlugin->isSuspended())
        return;
    // A plug-in not prepared (no device) is run only between a preparation
    // and its release.
    bool const prepared = mWorkBuffer.getNumSamples() > 0;
    juce::MemoryBlock before;
    mPlugin->getStateInformation(before);
    mBeingPrepared.store(true, std::memory_order_relaxed);
    if (!prepared)
        LowPrepareKeepingValues(mPlugin->getSampleRate() > 0.0 ? mPlugin->getSampleRate() : 44100.0, 1);
    juce::AudioBuffer<float> none(std::max(mPlugin->getTotalNumInputChannels(), mPlugin->getTotalNumOutputChannels()),
                                  0);
    juce::MidiBuffer midi;
    mPlugin->processBlock(none, midi);
    if (!prepared)
        mPlugin->releaseResources();
    mBeingPrepared.store(false, std::memory_order_relaxed);
    juce::MemoryBlock after;
    mPlugin->getStateInformation(after);
    mEditorEdits->NoteHandOver(before, after);
}

void CPluginInstance::LowPrepareKeepingValues(double sampleRate, int frames) const
{
    juce::Array<juce::AudioProcessorParameter*> const& parameters = mPlugin->getParameters();
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(parameters.size()));
    for (juce::AudioProcessorParameter const* parameter : parameters)
        values.push_back(parameter->getValue());
    bool const wasBeingPrepared = mBeingPrepared.exchange(true, std::memory_order_relaxed);
    mPlugin->prepareToPlay(sampleRate, frames);
    for (int i = 0; i < parameters.size(); ++i) {
        float const value = values[static_cast<std::size_t>(i)];
        if (parameters[i]->getValue() != value)
            parameters[i]->setValue(value);
    }
    mBeingPrepared.store(wasBeingPrepared, std::memory_order_relaxed);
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
    if (index >= GetParameterCount())
        return;
    mPlugin->getParameters()[static_cast<int>(index)]->setValue(static_cast<float>(value));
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
    mLastRun.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    // A block longer than the plug-in was prepared for goes through in
    // chunks of the prepared length, each its own call.
    unsigned long long const frames = block->FrameCount();
    for (unsigned long long first = 0; first < frames; first += prepared)
        LowProcessChunk(block, first, static_cast<int>(std::min(prepared, frames - first)), inputs, outputs,
                        renderBypassed);
}

void CPluginInstance::LowProcessChunk(QXSampleBuffer<double>* block, unsigned long long first, int n,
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
    {
        juce::ScopedTryLock const processing(mPlugin->getCallbackLock());
        if (!processing.isLocked() || mPlugin->isSuspended())
            chunk.clear();
        else if (renderBypassed)
            mPlugin->processBlockBypassed(chunk, mNoMidi);
        else
            mPlugin->processBlock(chunk, mNoMidi);
    }

    for (unsigned int j = 0; j < blockChannels; ++j) {
        double* target = block->SamplePtr(j, first);
        if (target == nullptr)
            continue;
        float const* source = mWorkBuffer.getReadPointer(static_cast<int>(j % outputs));
        std::transform(source, source + n, target, [](float x) { return static_cast<double>(x); });
    }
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
