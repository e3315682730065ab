#pragma once
// Geometry of the plug-in's view as it crosses the interfaces, in points.

// A size or position: vertical first.
struct AAX_Point
{
    float vert = 0.0f;
    float horz = 0.0f;
};

// A rectangle: its top-left corner and its extent.
struct AAX_Rect
{
    float top = 0.0f;
    float left = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};
