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

#include <functional>

// The engine, then the parameter table the pads read their ranges from.
class PlayerPanelsEnvironment : public GandlerEnvironment
{
public:
    void SetUp() override
    {
        GandlerEnvironment::SetUp();
        QVParams::BuildParamInfoList();
    }
};

// A document that hands its command results on, as the document window
// hands them to its view.
class ForwardingDocument : public TestDocument
{
public:
    void NotifyGandlerListeners(AKTreeActionParam const& action) override
    {
        TestDocument::NotifyGandlerListeners(action);
        if (forward)
            forward(action);
    }
    std::function<void(AKTreeActionParam const&)> forward;
};

struct MultiPlayerDoc {
    explicit MultiPlayerDoc(unsigned int subCount)
    {
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_CursorNew, nullptr);
        QVObjectPlayable* made = nullptr;
        EXPECT_EQ(h->DoEasyNewCursor(&made, AKString("Crowd"), subCount, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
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

    ForwardingDocument document;
    QVObjectPlayable* player = nullptr;
    QVObjectCursor* multi = nullptr;
};
