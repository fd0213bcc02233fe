#include "app/toolkit/JCTypedNumber.h"

#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Trimmed(std::string const& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string const& text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Skips digits from at; how many there were.
std::size_t SkipDigits(std::string const& t, std::size_t* at)
{
    std::size_t const from = *at;
    while (*at < t.size() && IsDigit(t[*at]))
        ++*at;
    return *at - from;
}

// Whether t from `at` to its end is digits with at most one point, at least
// one digit, and, when allowed, an exponent.
bool IsUnsignedDecimal(std::string const& t, std::size_t at, bool exponent)
{
    std::size_t digits = SkipDigits(t, &at);
    if (at < t.size() && t[at] == '.') {
        ++at;
        digits += SkipDigits(t, &at);
    }
    if (digits == 0)
        return false;
    if (exponent && at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
        ++at;
        if (at < t.size() && (t[at] == '+' || t[at] == '-'))
            ++at;
        if (SkipDigits(t, &at) == 0)
            return false;
    }
    return at == t.size();
}

std::size_t SignLength(std::string const& t) { return !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0; }

// The number a text of digits, points and an exponent writes, read whole
// whatever its length or the locale; one the doubles cannot hold reads
// infinite.
double WholeDecimal(std::string const& t)
{
    AKScopedPrintfFloatSepAsDot const dot;
    errno = 0;
    double const value = std::strtod(t.c_str(), nullptr);
    if (errno == ERANGE && std::fabs(value) > 1.0)
        return std::copysign(std::numeric_limits<double>::infinity(), value);
    return value;
}

// A decimal number as people type it: "-1.5", ".5", "+2", "1e3". One
// written rightly that the doubles cannot hold ("1e999") reads infinite.
bool ReadDecimal(std::string const& t, double* value)
{
    if (!IsUnsignedDecimal(t, SignLength(t), true))
        return false;
    *value = WholeDecimal(t);
    return true;
}

// A time: h:m:s, m:s or seconds, with one sign in front; hours and minutes
// whole numbers of any size. Seconds alone may carry an exponent.
bool ReadTime(std::string const& t, double* value)
{
    if (t.find(':') == std::string::npos)
        return ReadDecimal(t, value);
    std::size_t const sign = SignLength(t);
    std::size_t at = sign;
    double magnitude = 0.0;
    for (int colons = 0; colons < 2; ++colons) {
        std::size_t const colon = t.find(':', at);
        if (colon == std::string::npos)
            break;
        std::size_t digitsEnd = at;
        if (SkipDigits(t, &digitsEnd) == 0 || digitsEnd != colon)
            return false;
        magnitude = (magnitude + WholeDecimal(t.substr(at, colon - at))) * 60.0;
        at = colon + 1;
    }
    if (!IsUnsignedDecimal(t, at, false))
        return false;
    magnitude += WholeDecimal(t.substr(at));
    *value = sign != 0 && t[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool IsTimeFormat(JCTextEditFormat format)
{
    return format == kJCTextEditFormat_TimeHMS || format == kJCTextEditFormat_TimeHMSPositive;
}

bool IsIntegerFormat(JCTextEditFormat format)
{
    return format == kJCTextEditFormat_Integer || format == kJCTextEditFormat_IntegerPositive;
}

bool ReadOfFormat(JCTextEditFormat format, std::string const& t, double* value)
{
    return IsTimeFormat(format) ? ReadTime(t, value) : ReadDecimal(t, value);
}

// Infinity or no number, as a person or printf writes them.
bool NamesNoFiniteNumber(std::string const& t)
{
    std::string const word = Lower(t.substr(SignLength(t)));
    return word == "inf" || word == "infinity" || word == "nan" || word == "oo";
}

JCTypedNumber Refused(JCTypedNumberRefusal refusal)
{
    JCTypedNumber number;
    number.refusal = refusal;
    return number;
}

}  // namespace

bool JCIsNumericFormat(JCTextEditFormat format)
{
    return format >= kJCTextEditFormat_Integer && format <= kJCTextEditFormat_TimeHMSPositive;
}

bool JCIsPositiveFormat(JCTextEditFormat format)
{
    return format == kJCTextEditFormat_IntegerPositive || format == kJCTextEditFormat_FloatPositive ||
           format == kJCTextEditFormat_TimeHMSPositive;
}

JCTypedNumber JCTypedNumber::Read(JCTextEditFormat format, std::string const& text)
{
    std::string const t = Trimmed(text);
    if (t.empty())
        return Refused(kJCTypedNumberEmpty);
    bool const positive = JCIsPositiveFormat(format);
    bool const negative = t[0] == '-';
    if (NamesNoFiniteNumber(t)) {
        // The lowest value, in a signed decimal field (and free text).
        bool const lowest =
            negative && !positive && !IsIntegerFormat(format) && !IsTimeFormat(format) && Lower(t) != "-nan";
        if (!lowest)
            return Refused(negative && positive ? kJCTypedNumberNegative : kJCTypedNumberNotFinite);
        JCTypedNumber number;
        number.refusal = kJCTypedNumberTaken;
        number.value = std::numeric_limits<double>::lowest();
        return number;
    }
    double value = 0.0;
    if (!ReadOfFormat(format, t, &value)) {
        // A decimal comma where a point would have made a number.
        std::string pointed = t;
        for (char& c : pointed)
            c = c == ',' ? '.' : c;
        double ignored = 0.0;
        bool const comma = pointed != t && ReadOfFormat(format, pointed, &ignored);
        return Refused(comma ? kJCTypedNumberDecimalComma : kJCTypedNumberNotANumber);
    }
    if (!std::isfinite(value))
        return Refused(kJCTypedNumberNotFinite);
    if (positive && value < 0.0)
        return Refused(kJCTypedNumberNegative);
    if (IsIntegerFormat(format))
        value = std::nearbyint(value);  // the default rounding: to nearest, ties to even
    if (value == 0.0)
        value = 0.0;  // "-0" reads 0
    JCTypedNumber number;
    number.refusal = kJCTypedNumberTaken;
    number.value = value;
    return number;
}

std::string JCTypedNumberRefusalText(JCTextEditFormat format, JCTypedNumberRefusal refusal)
{
    switch (refusal) {
    case kJCTypedNumberTaken:
        return std::string();
    case kJCTypedNumberEmpty:
        return "A number is needed";
    case kJCTypedNumberDecimalComma:
        return "Not a number: the decimal point is \".\"";
    case kJCTypedNumberNegative:
        return "A number of 0 or more is needed";
    case kJCTypedNumberNotFinite:
        return "Not a finite number";
    case kJCTypedNumberNotANumber:
    default:
        if (IsTimeFormat(format))
            return "Not a time: seconds, m:s or h:m:s are needed";
        return "Not a number";
    }
}
