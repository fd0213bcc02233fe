#pragma once

// A real document for the inspector's tests, the window's selector over it
// and an inspector column on that selector, driven by explicit idle passes.
//
// Sequences "Intro" (tracks T1 and T2, single player P1, multi-player M with
// subs M.1 and M.2) and "Verse" (no track); free players "Deck" (single)
// and "Crowd" (multi, subs Crowd.1 and Crowd.2).

#include "docview/selection/CTreeSelector.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"
#include "insp/rubrics/CInspRubric.h"
#include "insp/view/CInspView.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

class InspectorDoc
{
public:
    InspectorDoc()
    {
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        QVObjectTrackArray tracks;
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        QVObjectSequence* intro = nullptr;
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&intro, AKString("Intro"), &tracks), 0);
        QVObjectSequence* verse = nullptr;
        EXPECT_EQ(h->DoEasyNewSequenceEmpty(&verse, AKString("Verse")), 0);
        QVObjectPlayable* p1 = nullptr;
        QVObjectPlayable* m = nullptr;
        QVObjectPlayable* deck = nullptr;
        QVObjectPlayable* crowd = nullptr;
        EXPECT_EQ(h->DoEasyNewCursor(&p1, AKString("P1"), 0, 0.0, intro, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&m, AKString("M"), 2, 0.0, intro, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&deck, AKString("Deck"), 0, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&crowd, AKString("Crowd"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
        objects = {{"Intro", intro}, {"Verse", verse}, {"T1", tracks[0]}, {"T2", tracks[1]},
                   {"P1", p1},       {"M", m},         {"Deck", deck},    {"Crowd", crowd}};
        for (auto const& multi : {std::string("M"), std::string("Crowd")}) {
            auto* cursor = static_cast<QVObjectCursor*>(objects[multi]);
            EXPECT_EQ(cursor->GetFLSubAtomics().Count(), 2u);
            for (unsigned int i = 0; i < cursor->GetFLSubAtomics().Count(); ++i)
                objects[multi + "." + std::to_string(i + 1)] = cursor->GetFLSubAtomics()[i];
        }
    }

    QVObjectPoolable* operator[](std::string const& name) { return objects.at(name); }
    template <class T>
    T* As(std::string const& name)
    {
        return dynamic_cast<T*>(objects.at(name));
    }
    QVTreeHandler* handler() { return QVTreeHandlerOfDocument(&document); }
    bool CanUndo() { return handler()->CanUndo(nullptr, nullptr); }

    TestDocument document;
    std::map<std::string, QVObjectPoolable*> objects;
};

// The toolkit, the engine, a document, its selector and a shown column of
// 278 x 900 pixels.
class InspectorTest : public ::testing::Test
{
protected:
    void SetUp() override { MakeView(); }
    void TearDown() override
    {
        view.reset();
        QVPrefs::sShared.SetSequenceEditableTrackName(mEditableTrackName);
        CInspView::sIsFloatHighPrecision = false;
    }

    void MakeView()
    {
        QVParams::BuildParamInfoList();  // the labels' names, as the application does at start
        view.reset();
        view = std::make_unique<CInspView>(&doc.document, &selector);
        view->setBounds(0, 0, 278, 900);
        view->OpenView(true);
    }

    // Selects exactly the named objects (blank-separated; none: nothing)
    // and runs one idle pass.
    void Select(std::string const& names)
    {
        selector.DoDeselect(true);
        std::istringstream in(names);
        for (std::string name; in >> name;)
            EXPECT_TRUE(selector.LowDoObjectSelect(doc[name], false, 1)) << name;
        Idle();
    }
    void Idle() { view->idlingCallback(); }

    template <class R>
    R& Rubric(unsigned int index)
    {
        return *dynamic_cast<R*>(view->GetRubric(index));
    }

    // Typing into a field, then Return or a focus loss.
    static void Type(CInspRubric& rubric, juce::TextEditor& field, juce::String const& text, bool returnKey = true)
    {
        field.setText(text, true);
        if (returnKey)
            rubric.textEditorReturnKeyPressed(field);
        else
            rubric.textEditorFocusLost(field);
    }

    juce::ScopedJuceInitialiser_GUI toolkit;
    bool mEditableTrackName = QVPrefs::sShared.GetSequenceEditableTrackName();
    InspectorDoc doc;
    CTreeSelector selector{nullptr, &doc.document, doc.document.GetTree()};
    std::unique_ptr<CInspView> view;
};
