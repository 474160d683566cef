#pragma once
// Private to the forms layer: the classic 3D painting shared by the controls.
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Geometry.h"

#include <string>

namespace vb {

// Text through DrawTextA in the DC's font. Disabled text is embossed: once in the highlight
// colour one pixel down and right, then in the shadow colour. The DC's background mode becomes
// TRANSPARENT; the text colour is set (enabled: color).
void DrawControlText(HDC DC, const std::string& Text, TRect Rect, UINT Flags, bool Enabled, COLORREF Color);
// The caption of a check box or radio button in Text, beside its glyph (RightAligned: the caption
// is on the glyph's left), and while Focused the focus rectangle around it, kept inside Client.
void DrawCheckCaption(HDC DC, const std::string& Caption, const TRect& Text, const TRect& Client, bool RightAligned,
                      bool Enabled, bool Focused, COLORREF Color);
// A push button's face: raised, or pushed in; with Default a dark frame around it.
void DrawButtonFace(HDC DC, const TRect& Rect, bool Pressed, bool Default);
// A check box's 13 x 13 box at Box (its top-left corner) with a check mark (State 1) or a grey
// one (State 2).
void DrawCheckBoxGlyph(HDC DC, TPoint Box, int State, bool Enabled, bool Pressed);
// The sunken 2-pixel edge of a text box; Inner receives the rectangle inside it.
void DrawSunkenFrame(HDC DC, const TRect& Rect, TRect& Inner);
void FillSolid(HDC DC, const TRect& Rect, COLORREF Color);
// The box of a scroll-bar arrow button with its triangle (Up: pointing up).
void DrawScrollArrow(HDC DC, const TRect& Rect, bool Up, bool Pressed, bool Enabled);
enum TArrowDirection : int { adUp, adDown, adLeft, adRight };
// An arrow button in any direction: a raised box (pushed: flat in a shadow frame, the arrow one
// pixel down and right) with the triangle in the middle.
void DrawArrowButton(HDC DC, const TRect& Rect, TArrowDirection Direction, bool Pressed, bool Enabled);
// The triangle alone, 7 pixels across and 4 deep, centred at Center.
void DrawArrowGlyph(HDC DC, TPoint Center, TArrowDirection Direction, COLORREF Color);

// Lower-cased mnemonic of a caption (the character after a single &), 0 for none.
char32_t MnemonicOf(const std::string& Caption);

} // namespace vb
