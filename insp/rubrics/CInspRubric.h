#pragma once

// CInspRubric: one titled block of the inspector column. It lays out its
// children on a reference frame of 240 x 800 (a line is a label at
// (12, y, 100, 24) and its control at (124, y, 104, 24), lines 32 pixels
// apart from y = 40, below the 28-pixel title bar) and listens to its
// buttons, combo boxes and text fields.
//
// A text field is committed by Return or by losing the keyboard focus, and
// only when its text differs from what the block last wrote into it: a
// value shown rounded is never written back rounded. Return in an unedited
// field reloads the block, so the field shows the stored value again.
//
// CInspRubricObjectT<T>: a block that inspects exactly one selected object
// of class T, held by its node ID (CInspHeldObjects.h): the block reads the
// object through GetObject on every use and never keeps it across calls.
//
// Message thread only.

#include "app/toolkit/JCAutoResizer.h"
#include "insp/rubrics/CInspHeldObjects.h"
#include "insp/view/CInspHeadTitle.h"
#include "tree/objects/AKClassID.h"
#include "tree/objects/AKObject.h"
#include "tree/selection/AKTreeSel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class AKObject;
class JCTextEditor;

class QVDocument;

class CInspRubric : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::TextEditor::Listener
{
public:
    static constexpr int kReferenceWidth = 240;
    static constexpr int kReferenceHeight = 800;
    // A block that takes the rest of the column: its title bar, a table's
    // heading and a few rows.
    static constexpr int kRestLeastHeight = 160;

    CInspRubric(QVDocument* document, juce::String const& title, unsigned int titleFlags);
    ~CInspRubric() override = default;

    virtual void SetCurrentTreeSel(AKTreeSel const& selection) = 0;
    virtual bool IsRubricActive() const = 0;
    // Negative: the rest of the column, and at least kRestLeastHeight.
    virtual int GetExpectedHeight() const = 0;
    virtual void RefreshAllDatas() = 0;
    virtual void OnIdlingCallback() = 0;

    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    // A committed field (Return or focus loss).
    virtual void textEditorChanged(juce::TextEditor*, bool /*fromReturnKey*/) {}
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    // Commits the text typed into a field of the block and not yet
    // committed, to the object the block shows: the column calls it before it
    // shows another selection, so that a value typed for one object never
    // lands on the next.
    void CommitTypedFields();

    void SetRubricTitle(juce::String const& title);
    juce::String GetRubricTitle() const { return mHeadTitle.getText(); }
    CInspHeadTitle& GetHeadTitle() { return mHeadTitle; }
    QVDocument* GetDocument() const { return mDocument; }

    void resized() override;

protected:
    // The resizer of the reference frame onto the current bounds.
    JCAutoResizer LowResizer() const;
    // 6 decimals for the direct child fields with the high-precision
    // preference, else 3.
    void LowSetupChildrenFloatPrecision();
    // Set-up conventions: the block listens, the control is shown.
    void LowSetupLabel(juce::Label& label, juce::String const& text,
                       juce::Justification justification = juce::Justification::centredLeft,
                       juce::Colour colour = juce::Colours::black);
    void LowSetupEditor(juce::TextEditor& editor);
    void LowSetupCombo(juce::ComboBox& combo, juce::String const& emptyText = {});
    void LowSetupButton(juce::Button& button);
    // Rewrite a field without notification and remember the text written:
    // only a text the user changed after this is ever committed. A field
    // the user is typing in (or has selected text in) keeps its text until
    // it is committed or left.
    void LowSetEditorValue(JCTextEditor& editor, double value);
    void LowSetEditorText(juce::TextEditor& editor, juce::String const& text);
    // Whether the field's text differs from what the block last wrote.
    bool IsEdited(juce::TextEditor const& editor) const;

private:
    // The field has the keys and either text the user typed since the block
    // last wrote it or a selection of its text, and is not being committed.
    bool IsBeingTyped(juce::TextEditor const& editor) const;
    // Hands the typed text to textEditorChanged; what was committed then
    // counts as written, so that the next refresh shows the object's value.
    void Commit(juce::TextEditor& editor, bool fromReturnKey);

    QVDocument* mDocument;
    CInspHeadTitle mHeadTitle;
    std::map<juce::TextEditor const*, juce::String> mWritten;
    // The field being committed: a refresh meanwhile writes it (a refused
    // value shows the object's again).
    juce::TextEditor const* mCommitting = nullptr;
};

// The single selected object when the selection holds exactly one object of
// class T (or a subclass), else null.
AKObject* CInspSingleObjectOfQCast(AKTreeSel const& selection, AKClassQCast qcastFlag);

template <class T>
class CInspRubricObjectT : public CInspRubric
{
public:
    using CInspRubric::CInspRubric;

    void SetCurrentTreeSel(AKTreeSel const& selection) override
    {
        mObject = CInspHoldInTree(selection.GetTree(),
                                  static_cast<T*>(CInspSingleObjectOfQCast(selection, T::_ClassQCastFlag())));
    }
    bool IsRubricActive() const override { return GetObject() != nullptr; }
    // Looked up in the tree on each call: null once the object left it.
    T* GetObject() const { return mObject.Find(); }
    // The tree of the held object (null when none is held).
    AKTree const* GetObjectTree() const { return mObject.GetTree(); }

private:
    QVObjectLink<T> mObject;
};
