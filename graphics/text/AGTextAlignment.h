#pragma once

// How a line of text sits on its anchor point.

typedef int AGTextAlignment;
constexpr AGTextAlignment kAGTextAlignLeft = 1;
constexpr AGTextAlignment kAGTextAlignCenter = 2;
constexpr AGTextAlignment kAGTextAlignRight = 3;
// Any other value aligns left.
