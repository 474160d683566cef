#pragma once
// What the window layer needs from the drawing handles: DCs that draw on a window's backing
// surface, and region handles it can own and read.
//
// A surface DC does not own its surface. The window layer keeps the surface alive while the DC
// lives, or points the DC elsewhere (RetargetSurfaceDC) before the surface goes away.
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

namespace vb {

class Region;
class Surface;

// A DC drawing on target with its device origin at origin (surface coordinates) and clipped to
// clip (surface coordinates; drawing never leaves the surface either). window is remembered and
// returned by WindowOfDC. Release it with DeleteSurfaceDC (or DeleteDC).
HDC CreateSurfaceDC(Surface* target, TPoint origin, const Region& clip, HWND window);
// Same, clipped to the whole surface.
HDC CreateSurfaceDC(Surface* target, TPoint origin, HWND window);
BOOL DeleteSurfaceDC(HDC dc);
// The window a DC draws for, or 0 for memory DCs and unknown handles.
HWND WindowOfDC(HDC dc);
// Replaces the clip that the window system imposes (the visible part of the window), in surface
// coordinates. The DC's own clip (SelectClipRgn) stays and is intersected with it.
BOOL SetSurfaceDCClip(HDC dc, const Region& clip);
// Points the DC at another surface and origin, or at nothing (target null: drawing does nothing).
BOOL RetargetSurfaceDC(HDC dc, Surface* target, TPoint origin);

// A new region handle holding a copy of region.
HRGN CreateRegionHandle(const Region& region);
// The region behind a handle, or null for an unknown handle. The pointer stays valid until the
// handle is deleted or changed.
const Region* RegionOfHandle(HRGN region);
// The surface behind a bitmap handle, or null.
Surface* SurfaceOfBitmap(HBITMAP bitmap);

} // namespace vb
