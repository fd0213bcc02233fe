#pragma once

// Answers modal dialogs in tests: a toolkit timer looks at the currently
// modal component every few milliseconds, from inside the dialog's modal
// loop, and hands it to the test's action, which presses a button, types a
// key or fills a field. The action returns true once it has acted; from then
// on the driver only stands guard. A dialog that stays up unanswered for
// twenty seconds is closed with kJCModalDriverTimedOut, so a broken test
// fails instead of hanging. The bound counts from the moment that dialog
// showed, never from the driver's start: on a loaded machine the program
// may take seconds to get to its dialog, and a dialog that comes after the
// bound is still closed.
//
// With ORVEL_TEST_SNAPSHOTS naming a folder, SaveSnapshot writes the
// component as a PNG there, to look at how a dialog draws.

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>

constexpr int kJCModalDriverTimedOut = -999;

class JCModalDriver : private juce::Timer
{
public:
    using Action = std::function<bool(juce::Component& modal)>;
    static constexpr std::chrono::seconds kUnansweredBound{20};

    explicit JCModalDriver(Action action) : mAction(std::move(action)) { startTimer(10); }
    ~JCModalDriver() override { stopTimer(); }

    bool HasActed() const { return mActed; }
    bool TimedOut() const { return mTimedOut; }

private:
    void timerCallback() override
    {
        juce::Component* const modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr) {
            mShown = nullptr;
            return;
        }
        auto const now = std::chrono::steady_clock::now();
        if (modal != mShown.getComponent()) {
            mShown = modal;
            mShownSince = now;
        }
        if (!mActed && modal->isShowing() && mAction(*modal)) {
            mActed = true;
            return;
        }
        if (now - mShownSince >= kUnansweredBound) {
            mTimedOut = true;
            mShown = nullptr;
            modal->exitModalState(kJCModalDriverTimedOut);
        }
    }

    Action mAction;
    juce::Component::SafePointer<juce::Component> mShown;
    std::chrono::steady_clock::time_point mShownSince;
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

// Sends a left click at the component's centre to its window as the
// platform would: the pointer moves there, goes down and comes up, all in
// the one call.
inline void JCClick(juce::Component& component)
{
    juce::ComponentPeer* const peer = component.getPeer();
    if (peer == nullptr)
        return;
    juce::Point<float> const at =
        peer->getComponent().getLocalPoint(&component, component.getLocalBounds().getCentre()).toFloat();
    auto const now = juce::Time::currentTimeMillis();
    auto const send = [&](juce::ModifierKeys buttons, juce::int64 time) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    };
    send({}, now);
    send(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), now + 1);
    send({}, now + 2);
}
