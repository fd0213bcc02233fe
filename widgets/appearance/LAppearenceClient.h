#pragma once

// LAppearenceClient: the mixin through which a styled panel takes its look.
// It binds the panel's appearance record (owned by the panel) to a style
// name and refreshes the record from the appearance centre of the panel's
// renderer. Each widget's constructor ends by UpdatePanelFromAppearence(),
// once everything the record feeds is built.
//
// A client is a panel: its centre is the one of its panel's renderer.

#include "foundation/text/AKString.h"

class AKDictionary;
class AKValue;
class LAppearence;
class LAppearenceCenter;

class LAppearenceClient
{
public:
    LAppearenceClient(LAppearence& record, AKString const& styleName);
    virtual ~LAppearenceClient() = default;

    LAppearenceClient(LAppearenceClient const&) = delete;
    LAppearenceClient& operator=(LAppearenceClient const&) = delete;

    // The panel re-reads its record, rebuilds what depends on it and asks to
    // be redrawn.
    virtual void ListenToAppearenceChanged() = 0;
    // The centre of the renderer the client's panel is in; null while the
    // panel is in none, and for a client that is no panel.
    virtual LAppearenceCenter const* GetAppearenceCenter() const;

    AKString const& GetAppearenceStyleName() const { return fStyleName; }
    // A new name is stored and, when asked, the record refreshed from it.
    void SetAppearenceStyleName(AKString const& name, bool update);

    // With a centre: the record reads the resolved style (an unknown style
    // reads as empty: the record keeps what it holds), then the panel is
    // told. Without one nothing happens.
    void UpdatePanelFromAppearence();

    // Run-time overrides of keys of this one panel, and their read-back.
    void SetAppearence(AKString const& key, AKValue const& value);
    void SetAppearence(AKDictionary const& dictionary);
    void GetAppearence(AKDictionary* dictionary) const;

protected:
private:
    LAppearence& fRecord;
    AKString fStyleName;
};
