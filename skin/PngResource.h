// LoadPngResource: a picture of the program's resources as a GDI+ image (PNG, or a BITMAP of the same id).
#pragma once

#include "framework/GdiplusImage.h"

// The resource with type name "PNG" and this id, else the BITMAP resource with this id, decoded by GDI+.
// Null when neither exists or the picture cannot be decoded. GDI+ must have been started.
GdiplusImagePtr LoadPngResource(WORD id);
