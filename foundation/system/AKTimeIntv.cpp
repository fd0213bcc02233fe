// Text forms of times and time intervals.

#include "foundation/system/AKTimeIntv.h"

#include "foundation/text/AKTextForms.h"

bool strGetasAKTimeIntv(char const* text, AKTimeIntv* intv)
{
    // Reading into a local keeps a half-read pair from the caller: "(1.5" fills beg only, counts 1
    // and gives {0, 0}.
    AKTimeIntv read = kAKNullTimeIntv;
    bool const ok = strScanfAsDot(text, "(%lf;%lf)", &read.beg, &read.end) == 2;
    if (intv != nullptr)
        *intv = ok ? read : kAKNullTimeIntv;
    return ok;
}

bool strGetasAKTime(char const* text, double* time) { return strGetasFloat64(text, time, 0.0); }
