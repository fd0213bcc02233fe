/*
 * Hands one command result down a panel tree, parent before children, finding out at run time
 * which children are listeners.
 */
#include "docview/panels/CGandlerListener.h"

#include "widgets/panels/LPanel.h"

void CGandlerListener::NotifyGandlerListeners(AKTreeActionParam const& param)
{
    // The listener and panel classes are unrelated bases, so only a run-time cast across the whole
    // object finds the panel.
    if (auto* panel = dynamic_cast<LPanel*>(this))
        rNotifyGandlerListeners(this, panel, param);
}

void CGandlerListener::rNotifyGandlerListeners(CGandlerListener* listener, LPanel* panel,
                                               AKTreeActionParam const& param)
{
    listener->ListenToGandler(param);
    for (unsigned int j = 0; j < panel->GetChildren().Count(); ++j) {
        LPanel* child = panel->GetChildren()[j];
        if (auto* childListener = dynamic_cast<CGandlerListener*>(child))
            rNotifyGandlerListeners(childListener, child, param);
    }
}
