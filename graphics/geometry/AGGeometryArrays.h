#pragma once

// Growable arrays of points and rectangles, the array forms the geometry
// functions take next to their pointer-and-count forms.

#include "foundation/geometry/AGRect.h"
#include "foundation/containers/ATNumberArray.h"
#include "foundation/values/AKValueTyped.h"

typedef ATNumberArray<AGRect, double, 0> AGRectArray;

// The first element, or null for an empty array (the pointer forms take a
// null pointer with a count of 0).
template <class T, class C, int N>
inline T const* AGArrayData(ATNumberArray<T, C, N> const& array)
{
    return array.IsEmpty() ? nullptr : array.Data();
}

template <class T, class C, int N>
inline T* AGArrayData(ATNumberArray<T, C, N>& array)
{
    return array.IsEmpty() ? nullptr : array.Data();
}
