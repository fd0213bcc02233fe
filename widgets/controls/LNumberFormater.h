#pragma once

// Number formatters: how a widget turns its value into text. The numeric
// text, the numeric box and the slider's linked text own one each; the
// document view adds its own kinds (durations, times, volumes) on the same
// interface.

#include "foundation/text/AKString.h"

class LNumberFormater
{
public:
    LNumberFormater() = default;
    virtual ~LNumberFormater() = default;
    LNumberFormater(LNumberFormater const&) = delete;
    LNumberFormater& operator=(LNumberFormater const&) = delete;

    virtual AKString GetFormatted(double value) const = 0;
};

// A printf-style format given the value as a double ("%.3lf", "x %.3lf").
// The decimal separator is "." whatever the locale. A format without a
// conversion gives its own text. A format is accepted with at most one
// conversion, of a floating kind (f, F, e, E, g, G, a, A, optionally with
// the l length), besides "%%"; any other is refused when the formatter is
// made (logged) and the value is then printed with "%lf".
class LNumberFormaterStandard : public LNumberFormater
{
public:
    explicit LNumberFormaterStandard(AKString const& format);

    AKString GetFormatted(double value) const override;

    bool IsFormatValid() const { return fValid; }

    // Whether a format takes one double safely, as above.
    static bool IsSafeDoubleFormat(AKString const& format);

private:
    AKString fFormat;
    bool fValid;
};

// The value printed with "%lf" (six decimals, "." as the separator): the
// text of a widget without a formatter.
AKString LFormatValueDefault(double value);
