// Owning GDI+ image handling: the GDI+ session, owned image pointers and decoding from bytes in memory.
#pragma once

#include "framework/Platform.h"

#include <cstddef>
#include <memory>

// Starts GDI+ for its lifetime (the application object holds one; test programs hold one for the whole run).
class CGdiplusSession {
public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;
    bool IsStarted() const { return m_token != 0; }

private:
    ULONG_PTR m_token = 0;
};

// GDI+ images are allocated by GDI+'s own allocator (GdiplusBase's operator new), and `delete` returns them there.
using GdiplusImagePtr = std::unique_ptr<Gdiplus::Image>;

// Decodes an image (PNG, BMP, GIF, ...) from a copy of `size` bytes. The copy lives in a stream that the image
// keeps as long as it needs it and that frees itself with the image. Null when the bytes cannot be decoded.
GdiplusImagePtr LoadImageFromBytes(const void* bytes, size_t size);

// The image's size in pixels; 0 by 0 for a null image or one that holds no decoded picture.
SIZE GetImagePixelSize(Gdiplus::Image* image);
