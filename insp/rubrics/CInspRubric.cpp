/*
 * Shared base of the inspector blocks: it wires up controls, lays them out and decides when a text
 * field is committed. mWritten remembers for each field the text the block last put there.
 * LowSetEditorValue and LowSetEditorText fill it, IsEdited compares against it, and a focus loss,
 * a Return or CommitTypedFields leads to Commit only on a difference. Refreshes pass by a field
 * that is being typed in.
 */
#include "insp/rubrics/CInspRubric.h"

#include "app/toolkit/JCTextEditor.h"
#include "insp/view/CInspView.h"
#include "tree/objects/AKObject.h"

CInspRubric::CInspRubric(QVDocument* document, juce::String const& title, unsigned int titleFlags)
    : mDocument(document), mHeadTitle(title, titleFlags)
{
    if (mHeadTitle.hasClose())
        mHeadTitle.getCloseButton().addListener(this);
    if (mHeadTitle.hasReveal())
        mHeadTitle.getRevealButton().addListener(this);
    addAndMakeVisible(mHeadTitle);
}

bool CInspRubric::IsEdited(juce::TextEditor const& editor) const
{
    auto const written = mWritten.find(&editor);
    // A field the block has never written counts as edited, whatever it holds.
    return written == mWritten.end() || written->second != editor.getText();
}

bool CInspRubric::IsBeingTyped(juce::TextEditor const& editor) const
{
    // A selection counts as typing: the next key replaces it, and a rewrite
    // would drop it (a field rewritten on every idle pass, as the time of a
    // playing player, would never keep one).
    bool const selected = !editor.getHighlightedRegion().isEmpty();
    // The mWritten test lets the first write into a field through; the mCommitting test lets a
    // refresh rewrite the field whose text is just being handed over.
    return &editor != mCommitting && mWritten.count(&editor) != 0 && (IsEdited(editor) || selected) &&
           editor.hasKeyboardFocus(false);
}

void CInspRubric::Commit(juce::TextEditor& editor, bool fromReturnKey)
{
    mCommitting = &editor;
    textEditorChanged(&editor, fromReturnKey);
    mCommitting = nullptr;
    // Stored after textEditorChanged, which may have rewritten the field; a focus loss following a
    // Return then finds no difference and does not commit again.
    mWritten[&editor] = editor.getText();
}

void CInspRubric::CommitTypedFields()
{
    for (juce::Component* child : getChildren()) {
        auto* const editor = dynamic_cast<juce::TextEditor*>(child);
        // Only the direct child with the keyboard focus matters, as the others were committed when
        // the focus left them.
        if (editor != nullptr && editor != mCommitting && mWritten.count(editor) != 0 && IsEdited(*editor) &&
            editor->hasKeyboardFocus(false))
            Commit(*editor, false);
    }
}

void CInspRubric::textEditorFocusLost(juce::TextEditor& editor)
{
    if (IsEdited(editor))
        Commit(editor, false);
}

void CInspRubric::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (IsEdited(editor))
        Commit(editor, true);
    else
        RefreshAllDatas();
}

void CInspRubric::LowSetEditorValue(JCTextEditor& editor, double value)
{
    if (IsBeingTyped(editor))
        return;
    editor.setValueLow(value, false);
    // The text is read back from the field, not made from the value: if 1.23456 stands there as
    // "1.235", an untouched field must compare equal so that the object keeps 1.23456.
    mWritten[&editor] = editor.getText();
}

void CInspRubric::LowSetEditorText(juce::TextEditor& editor, juce::String const& text)
{
    if (IsBeingTyped(editor))
        return;
    editor.setText(text, juce::dontSendNotification);
    mWritten[&editor] = editor.getText();
}

void CInspRubric::SetRubricTitle(juce::String const& title) { mHeadTitle.setText(title, juce::dontSendNotification); }

void CInspRubric::resized() { LowResizer().SetBounds(&mHeadTitle, 0, 0, kReferenceWidth, 28, 7); }

JCAutoResizer CInspRubric::LowResizer() const
{
    return JCAutoResizer(juce::Rectangle<int>(0, 0, kReferenceWidth, kReferenceHeight), getLocalBounds(), 0);
}

void CInspRubric::LowSetupChildrenFloatPrecision()
{
    JCTextEditor::setChildrenFloatPrecision(this, CInspView::sIsFloatHighPrecision ? 6 : 3, false);
}

void CInspRubric::LowSetupLabel(juce::Label& label, juce::String const& text, juce::Justification justification,
                                juce::Colour colour)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(justification);
    label.setColour(juce::Label::textColourId, colour);
    addAndMakeVisible(label);
}

void CInspRubric::LowSetupEditor(juce::TextEditor& editor)
{
    editor.setReadOnly(false);
    editor.addListener(this);
    addAndMakeVisible(editor);
}

void CInspRubric::LowSetupCombo(juce::ComboBox& combo, juce::String const& emptyText)
{
    // Items must be added before this call: a combo without any is disabled when emptyText is
    // given, and otherwise stays enabled with nothing selected.
    if (combo.getNumItems() > 0) {
        combo.setSelectedItemIndex(0, juce::dontSendNotification);
    } else if (emptyText.isNotEmpty()) {
        combo.setTextWhenNoChoicesAvailable(emptyText);
        combo.setTextWhenNothingSelected(emptyText);
        combo.setEnabled(false);
    }
    combo.addListener(this);
    addAndMakeVisible(combo);
}

void CInspRubric::LowSetupButton(juce::Button& button)
{
    button.addListener(this);
    addAndMakeVisible(button);
}

AKObject* CInspSingleObjectOfQCast(AKTreeSel const& selection, AKClassQCast qcastFlag)
{
    if (selection.GetObjects().Count() != 1)
        return nullptr;
    AKObject* const object = selection.GetObjects()[0];
    // Callers static_cast the result to the class of qcastFlag, so an object of another class must
    // come back as null.
    return object != nullptr && object->IsKindOfQCast(qcastFlag) ? object : nullptr;
}
