#pragma once

// CGandlerListener: a panel that receives the result of every command run
// on the document. The walk starts at the main panel and goes down through
// listeners only: a panel that is not a listener hides its whole subtree
// (the control layer, whose drawers follow the document by its stamps).
//
// Message thread only.

#include "tree/selection/AKTreeActionParam.h"

class LPanel;

class CGandlerListener
{
public:
    virtual ~CGandlerListener() = default;

    virtual void ListenToGandler(AKTreeActionParam const& param) = 0;

    // The walk from this listener when it is also a panel; else nothing.
    void NotifyGandlerListeners(AKTreeActionParam const& param);
    // Tells the listener, then walks the panel's children that are
    // listeners, reading the number of children again after each one (a
    // listener may add or remove children of the panel being walked).
    static void rNotifyGandlerListeners(CGandlerListener* listener, LPanel* panel, AKTreeActionParam const& param);
};
