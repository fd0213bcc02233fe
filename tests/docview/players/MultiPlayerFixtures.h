#pragma once

// Fixtures of the player panels' tests: the started engine with its command
// and parameter tables, and a document holding one free multi-player
// "Crowd" with a chosen number of subs (or a single-player "Crowd" for 0),
// made before the history opens.

#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/params/QVParams.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocviewEnvironments.h"
#include "tests/docview/support/RendererViewFixture.h"

// The engine, then the parameter table the pads read their ranges from.
using PlayerPanelsEnvironment = ParamsEnvironment;

struct MultiPlayerDoc {
    explicit MultiPlayerDoc(unsigned int subCount)
    {
        QVTreeHandler* const h = BeginDocumentBuild(document, kQVCmd_CursorNew);
        QVObjectPlayable* made = nullptr;
        EXPECT_EQ(h->DoEasyNewCursor(&made, AKString("Crowd"), subCount, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EndDocumentBuild(h);
        player = made;
        if (made != nullptr && made->IsKindOfT<QVObjectCursor>())
            multi = static_cast<QVObjectCursor*>(made);
    }

    QVObjectPlayable* Sub(unsigned int index) const { return multi->GetFLSubAtomics()[index]; }
    unsigned int SubCount() const { return multi->GetFLSubAtomics().Count(); }
    void Set(unsigned int index, double speed, double volume) const
    {
        Sub(index)->SetUserSpeed(speed);
        Sub(index)->SetUserVolume(volume);
    }

    // Commands run on the document: deleting an object, adding a sub.
    int Delete(AKObject* object)
    {
        QVGandlerParam param(&document);
        param.GetTreeActionParam().WithTreeObject(object);
        return QVGandler::sShared.DoCmd_EditDelete(param);
    }
    int AddSub()
    {
        QVGandlerParam param(&document);
        param.GetTreeActionParam().WithTargetObject(multi, kAKLinkModeLastChildren);
        return QVGandler::sShared.DoCmd_CursorAddNewAtomic(param);
    }

    ViewDocument document;
    QVObjectPlayable* player = nullptr;
    QVObjectCursor* multi = nullptr;
};
