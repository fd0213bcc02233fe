#pragma once

// A text field for free text, integers, decimals or times. A numeric field
// keeps every character typed or pasted, whatever its length, and judges
// the whole text when it is read or committed (JCTypedNumber): a character
// that is not the format's is never dropped, which would read another
// number ("1e3" as 13, "0,5" as 5, "-2" as 2). Text that is not a number
// of the field's kind is refused visibly: a commit (Return, focus lost)
// puts the value the field showed back, frames the field in red with the
// reason as its tooltip until the next edit, and Return is then not
// passed on, so that nothing runs with a value the person did not type.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCTypedNumber.h"
#include "foundation/text/AKString.h"

// A component property: a component holding several fields that set with it
// (a from-to range box) carries it as true, and setChildrenFloatPrecision
// leaves its fields alone.
extern juce::Identifier const kJCKeepsFieldPrecision;

class JCTextEditor : public juce::TextEditor
{
public:
    // Free text keeps at most maxLength characters (0 or less: 256); a
    // numeric field keeps all it is given. A format out of the table is free
    // text.
    JCTextEditor(JCTextEditFormat format, int maxLength);

    JCTextEditFormat getFormat() const { return mFormat; }

    // Decimals shown by the decimal and time formats; a negative value gives 3.
    void setFloatPrecision(int precision);
    int getFloatPrecision() const { return mFloatPrecision; }

    // Writes the value as the format shows it: integers rounded to the
    // nearest (halves to even), positive formats show negative values as 0,
    // decimals and times with the precision ("1:02:05.500"). Not a number
    // shows 0. The field remembers the value and its text: it reads that
    // value back while it shows that text, and returns to them when its
    // text is refused. Who writes them: this call (the program showing the
    // value), and a commit that takes the typed text (Return, the field
    // left, a save or close committing it), so that a refusal returns to
    // the value last written or taken, whichever came last.
    void setValueLow(double value, bool notify);
    // The value of the text as JCTypedNumber reads it. Text that is not a
    // number of the field's kind (empty, a negative number in a positive
    // field, "0,5") reads the value last written, 0 when none was.
    double getValueLow() const;
    // The value as the field would show it (rounded to its precision).
    double valueAsShown(double value) const;
    // Whether the text is a number of the field's kind, and its value.
    bool readValue(double* value) const;
    // Reads text as a field of that format would; false when refused.
    static bool readValueOfFormat(JCTextEditFormat format, juce::String const& text, double* value);
    // An empty text commits as "no value" (a field whose placeholder says
    // what empty means) instead of being refused.
    void setEmptyAllowed(bool allowed) { mEmptyAllowed = allowed; }
    // Whether the last commit refused the text, and why ("" when not); both
    // hold until the text is edited or written again.
    bool isRefused() const { return mRefusal.isNotEmpty(); }
    juce::String const& getRefusalText() const { return mRefusal; }

    // The engine string (Mac Roman) as the field's text.
    void setAKString(AKString const& text, bool notify);

    // Sets the precision of every field among the parent's children (and,
    // when recursive, their children), except inside range boxes.
    static void setChildrenFloatPrecision(juce::Component* parent, int precision, bool recursive);

    // A disabled field shows its text in grey.
    void enablementChanged() override;

    // The field's own undo covers only its edit in progress: a commit
    // (Return, focus lost) clears it, and Undo or Redo with nothing of the
    // field's own to take back goes on to the window (the document's Undo
    // and Redo commands), instead of being swallowed by the field.
    // Return reaches the listeners before the key press ends: the toolkit
    // tells them by a message, handled after every key and click already
    // waiting, and a command or click typed ahead (Return, then Ctrl+S or
    // Ok) would run before the value reached the document.
    bool keyPressed(juce::KeyPress const& key) override;
    // In a dialog (or any modal window) Escape is not the field's alone: its
    // listeners hear it and it goes on to the window, so Escape closes a
    // dialog whatever field has the focus.
    bool keyStateChanged(bool isKeyDown) override;
    // A committed text that is refused gives way to the value's text
    // before the listeners hear of the commit. A field left by Tab or by a
    // click elsewhere tells its listeners before the key or click ends, as
    // Return does: the toolkit's message, handled after every key and click
    // already waiting, would let a command typed right after (Tab, then
    // Ctrl+S or Ctrl+Q) run before the value reached the document. That
    // message still comes, and the listeners hear the loss again, which
    // with nothing typed since changes nothing.
    void focusLost(juce::Component::FocusChangeType cause) override;

    // Commits the edit of the field holding the keys, if one does, as
    // leaving it would (its listeners hear the focus loss), and leaves the
    // keys with it: a document saved or closed while a value is being typed
    // takes that value, as the person sees it, instead of the one before.
    static void commitFieldHoldingTheKeys();
    // Whether the field holding the keys lies in that window and has been
    // edited since it was last committed or written: the document has a
    // change to save that it does not know of yet.
    static bool isEditInProgressWithin(juce::Component const* window);

    void performPopupMenuAction(int menuItemID) override;

protected:
    void returnPressed() override;

private:
    class NumberInputFilter;

    // Tells the listeners of a Return taken and not yet told, if any.
    void deliverPendingReturn();

    bool passesEscapeOn() const;
    void forgetOwnEdits();
    // At a commit: false when the text is refused, which then gives way to
    // the value's text and marks the field.
    bool takeOrRefuseCommittedText();
    void setRefusal(juce::String const& reason);
    juce::String textOfValue(double value) const;

    JCTextEditFormat mFormat;
    int mFloatPrecision = 3;
    juce::Colour mEnabledTextColour;
    // What setValueLow last wrote, while a value was written.
    bool mHasWrittenValue = false;
    juce::String mWrittenText;
    bool mEmptyAllowed = false;
    juce::String mRefusal;
    // A Return taken and not yet told to the listeners.
    bool mReturnPending = false;
    // Text typed, pasted or deleted since the last commit or write.
    bool mEdited = false;
};
