// Dialog units in pixels, as every form of the dialogs lays a template out (dialog_sdl.cpp,
// dialog_web.cpp); the core never includes this header.
//
// A horizontal dialog unit is a quarter of the dialog font's average character width, a vertical
// one an eighth of its cell height (dialogBaseUnits, dialog.h). Pure arithmetic apart from the
// font's measure, which comes from the embedded face.
#pragma once

#include "platform/window/dialog.h"

namespace platform::dialog_units {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c);

// The character cell of the embedded face at a point size, in pixels at 96 dpi.
int cellHeight(int pointSize);

// A length in dialog units, in pixels.
int horizontalPixels(int dialogUnits, const DialogBaseUnits& units);
int verticalPixels(int dialogUnits, const DialogBaseUnits& units);

// A control's rectangle in client pixels. Its edges are mapped one by one, so that neighbouring
// controls stay neighbours.
PixelRect controlRect(const DialogControl& control, const DialogBaseUnits& units);

// The smallest point size at which a dialog is still drawn: still readable, and every control
// still takes clicks.
constexpr int kSmallestPointSize = 5;

// The template's font size, or a smaller one where the screen is too small for the dialog at
// that size (never below kSmallestPointSize): Run, Close and the rest must stay on the screen.
// An unknown screen (a size of 0 or less) keeps the template's size.
int fittingPointSize(const DialogTemplate& dialogTemplate, int screenWidth, int screenHeight);

}  // namespace platform::dialog_units
