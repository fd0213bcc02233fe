/*
 * Turns a double into text through a printf format that is checked once, at construction.
 * GetFormatted relies on that check, since the format reaches Assignf with exactly one double.
 */
#include "widgets/controls/LNumberFormater.h"

#include "foundation/system/AKLog.h"
#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"

#include <cstring>

namespace {

// An unusable format given to a formatter.
constexpr int kBadNumberFormat = -50;

}  // namespace

bool LNumberFormaterStandard::IsSafeDoubleFormat(AKString const& format)
{
    char const* s = format.c_str();
    int conversions = 0;
    while (*s != '\0') {
        if (*s++ != '%')
            continue;
        if (*s == '%') {
            ++s;
            continue;
        }
        // strchr also finds the terminating zero, so the end of the string has to be tested first,
        // here and at the conversion letter.
        while (*s != '\0' && std::strchr("-+ #0", *s) != nullptr)
            ++s;
        while (*s >= '0' && *s <= '9')
            ++s;
        if (*s == '.') {
            ++s;
            while (*s >= '0' && *s <= '9')
                ++s;
        }
        if (*s == 'l' || *s == 'L') {
            // "L" asks for a long double: refused below.
            if (*s == 'L')
                return false;
            ++s;
        }
        // A "*" width ends up here and is refused, as it would consume an extra argument; "%d" and
        // "%lld" are refused too, while "%.3lf" passes.
        if (*s == '\0' || std::strchr("fFeEgGaA", *s) == nullptr)
            return false;
        ++s;
        if (++conversions > 1)
            return false;
    }
    return true;
}

LNumberFormaterStandard::LNumberFormaterStandard(AKString const& format)
    : fFormat(format), fValid(IsSafeDoubleFormat(format))
{
    if (!fValid)
        AKLogError(kBadNumberFormat, "Number format \"%s\" does not take one number", format.c_str());
}

AKString LNumberFormaterStandard::GetFormatted(double value) const
{
    if (!fValid)
        return LFormatValueDefault(value);
    // Must stay alive until the text is formatted, as the separator is set for its scope.
    AKScopedPrintfFloatSepAsDot dot;
    AKString text;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    text.Assignf(fFormat.c_str(), value);
#pragma GCC diagnostic pop
    return text;
}

AKString LFormatValueDefault(double value)
{
    AKScopedPrintfFloatSepAsDot dot;
    AKString text;
    text.Assignf("%lf", value);
    return text;
}
