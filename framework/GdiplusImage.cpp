// GDI+ session and image loading from memory.
#include "framework/GdiplusImage.h"

#include <cstring>

CGdiplusSession::CGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok)
        m_token = 0;
}

CGdiplusSession::~CGdiplusSession() {
    if (m_token)
        Gdiplus::GdiplusShutdown(m_token);
}

GdiplusImagePtr LoadImageFromBytes(const void* bytes, size_t size) {
    if (!bytes || size == 0)
        return nullptr;
    // CreateStreamOnHGlobal wants a movable block; with delete-on-release the block goes with the stream's last
    // reference, which the image holds for as long as it may still read from it.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    void* dest = ::GlobalLock(block);
    if (!dest) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(dest, bytes, size);
    ::GlobalUnlock(block);

    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
        ::GlobalFree(block);
        return nullptr;
    }
    GdiplusImagePtr image(new Gdiplus::Image(stream));
    stream->Release();
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return image;
}

SIZE GetImagePixelSize(Gdiplus::Image* image) {
    if (!image)
        return SIZE{0, 0};
    UINT w = image->GetWidth();
    UINT h = image->GetHeight();
    image->GetLastStatus();  // an image without a decoded picture answers 0 and records an error; clear it
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return SIZE{0, 0};
    return SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
}
