#pragma once

// Answers modal dialogs in tests: a toolkit timer looks at the currently
// modal component every few milliseconds, from inside the dialog's modal
// loop, and hands it to the test's action, which presses a button, types a
// key or fills a field. The action returns true once it has acted; the timer
// then stops. A dialog left unanswered for five seconds is closed with
// kJCModalDriverTimedOut, so a broken test fails instead of hanging.
//
// With ORVEL_TEST_SNAPSHOTS naming a folder, SaveSnapshot writes the
// component as a PNG there, to look at how a dialog draws.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <utility>

constexpr int kJCModalDriverTimedOut = -999;

class JCModalDriver : private juce::Timer
{
public:
    using Action = std::function<bool(juce::Component& modal)>;

    explicit JCModalDriver(Action action) : mAction(std::move(action)) { startTimer(10); }
    ~JCModalDriver() override { stopTimer(); }

    bool HasActed() const { return mActed; }
    bool TimedOut() const { return mTimedOut; }

private:
    void timerCallback() override
    {
        juce::Component* const modal = juce::Component::getCurrentlyModalComponent();
        if (modal != nullptr && modal->isShowing() && mAction(*modal)) {
            mActed = true;
            stopTimer();
            return;
        }
        if (++mTicks > 500) {
            mTimedOut = true;
            stopTimer();
            if (modal != nullptr)
                modal->exitModalState(kJCModalDriverTimedOut);
        }
    }

    Action mAction;
    int mTicks = 0;
    bool mActed = false;
    bool mTimedOut = false;
};

// The first descendant of that type (the component itself included) that
// passes the test.
template <class T>
T* JCFindComponent(juce::Component& root, std::function<bool(T&)> const& test = nullptr)
{
    if (auto* found = dynamic_cast<T*>(&root)) {
        if (!test || test(*found))
            return found;
    }
    for (juce::Component* child : root.getChildren()) {
        if (T* found = JCFindComponent<T>(*child, test))
            return found;
    }
    return nullptr;
}

// The button showing that text, among the component's descendants.
inline juce::Button* JCFindButton(juce::Component& root, juce::String const& text)
{
    return JCFindComponent<juce::Button>(root, [&](juce::Button& b) { return b.getButtonText() == text; });
}

inline void JCSaveSnapshot(juce::Component& component, juce::String const& name)
{
    char const* folder = std::getenv("ORVEL_TEST_SNAPSHOTS");
    if (folder == nullptr || folder[0] == '\0')
        return;
    juce::Image const image = component.createComponentSnapshot(component.getLocalBounds());
    juce::File const file = juce::File(folder).getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, stream);
}

// Sends a key press to the component's window as the platform would.
inline void JCPressKey(juce::Component& component, juce::KeyPress const& key)
{
    if (juce::ComponentPeer* peer = component.getPeer())
        peer->handleKeyPress(key);
}
