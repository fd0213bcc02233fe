// QVMathFormula: the evaluator without a back end.

#include "engine/environment/QVMathFormula.h"

// Keeps the variables and error state of a formula object that has nothing to evaluate with. Each
// overload with two or more arguments stores its last one and passes the rest to the next shorter
// overload, down to EvaluateStored, which gives the result. Evaluate(5, 7) thus sets mVariables[1]
// to 7, then mVariables[0] to 5, and leaves the other two alone.
void QVMathFormula::SetMissingBackEndError()
{
    mError = true;
    mErrorText = AKString("muParser library is not installed in QVLib.");
}

bool QVMathFormula::Setup(char const*, char const*, char const*, char const*, char const*)
{
    for (double& variable : mVariables)
        variable = 0.0;
    mError = false;
    mErrorText = AKString();
    SetMissingBackEndError();
    return false;
}

double QVMathFormula::EvaluateStored()
{
    if (!mError)
        SetMissingBackEndError();
    return 0.0;
}

double QVMathFormula::Evaluate() { return EvaluateStored(); }

double QVMathFormula::Evaluate(double x1)
{
    mVariables[0] = x1;
    return EvaluateStored();
}

double QVMathFormula::Evaluate(double x1, double x2)
{
    mVariables[1] = x2;
    return Evaluate(x1);
}

double QVMathFormula::Evaluate(double x1, double x2, double x3)
{
    mVariables[2] = x3;
    return Evaluate(x1, x2);
}

double QVMathFormula::Evaluate(double x1, double x2, double x3, double x4)
{
    mVariables[3] = x4;
    return Evaluate(x1, x2, x3);
}
