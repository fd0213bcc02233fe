#pragma once

// Quadratic (p0, c, p1) and cubic (p0, c1, c2, p1) Bezier curves: points,
// exact bounding boxes, and polylines by regular parameter steps or by
// adaptive halving. The Append forms add to a caller-owned array; each Get
// form returns a new array made by its Append twin.

#include "foundation/geometry/AGRect.h"
#include "graphics/geometry/AGGeometryArrays.h"

// Resampling modes of the path flattener: 1, 2, 3 regular with 5, 9, 17
// points; 4 adaptive at precision 1; 6 adaptive at precision 4; any other
// adaptive at precision 2.
typedef unsigned int AGBezierResampleMode;

// Regular resampling takes at most this many points.
constexpr unsigned int kAGBezierMaxRegularPoints = 1024;
// Adaptive halving stops at this depth: a piece still not flat there is
// taken as flat, so that the polyline never has a gap.
constexpr unsigned int kAGBezierMaxAdaptiveDepth = 8;

// --- Quadratic ---

AGPoint AGBezierQuadGetPoint(AGPoint p0, AGPoint c, AGPoint p1, double t);
// Either out-parameter may be null.
void AGBezierQuadGetMinimax(AGPoint p0, AGPoint c, AGPoint p1, AGPoint* outMin, AGPoint* outMax);

void AGBezierQuadAppendResampled(AGPointArray* array, AGPoint p0, AGPoint c, AGPoint p1, AGBezierResampleMode mode,
                                 bool includeStart);
AGPointArray AGBezierQuadGetResampled(AGPoint p0, AGPoint c, AGPoint p1, AGBezierResampleMode mode, bool includeStart);

// The points at t = j / (n - 1), j from 1 (0 with the start) to n - 1; n is
// cut to 1024, and below 2 nothing is appended.
void AGBezierQuadAppendResampledRegular(AGPointArray* array, AGPoint p0, AGPoint c, AGPoint p1, unsigned int count,
                                        bool includeStart);
AGPointArray AGBezierQuadGetResampledRegular(AGPoint p0, AGPoint c, AGPoint p1, unsigned int count, bool includeStart);

// Precision clamped to [0.25, 16]: a piece may stray about 0.5 / precision
// units from its chord. The end point is always appended last.
void AGBezierQuadAppendResampledAdaptive(AGPointArray* array, AGPoint p0, AGPoint c, AGPoint p1, double precision,
                                         bool includeStart);
AGPointArray AGBezierQuadGetResampledAdaptive(AGPoint p0, AGPoint c, AGPoint p1, double precision, bool includeStart);

// One step of the adaptive halving: appends the midpoint of each flat piece.
void _LowBezierQuadResampledAdaptive(AGPointArray* array, double threshold, unsigned int depth, double x0, double y0,
                                     double x1, double y1, double x2, double y2);

// --- Cubic ---

AGPoint AGBezierCubicGetPoint(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, double t);
void AGBezierCubicGetMinimax(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, AGPoint* outMin, AGPoint* outMax);

void AGBezierCubicAppendResampled(AGPointArray* array, AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1,
                                  AGBezierResampleMode mode, bool includeStart);
AGPointArray AGBezierCubicGetResampled(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, AGBezierResampleMode mode,
                                       bool includeStart);

void AGBezierCubicAppendResampledRegular(AGPointArray* array, AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1,
                                         unsigned int count, bool includeStart);
AGPointArray AGBezierCubicGetResampledRegular(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, unsigned int count,
                                              bool includeStart);

// A cubic is never flat as a whole: at least the points at t = 1/4 and 3/4
// come before its end.
void AGBezierCubicAppendResampledAdaptive(AGPointArray* array, AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1,
                                          double precision, bool includeStart);
AGPointArray AGBezierCubicGetResampledAdaptive(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, double precision,
                                               bool includeStart);

void _LowBezierCubicResampledAdaptive(AGPointArray* array, double threshold, unsigned int depth, double x0, double y0,
                                      double x1, double y1, double x2, double y2, double x3, double y3);
