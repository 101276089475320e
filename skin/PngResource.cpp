// LoadPngResource: resource bytes handed to GDI+ through a memory stream.
#include "skin/PngResource.h"

#include "framework/WinApp.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// A BITMAP resource is a packed DIB (header, colour table, pixels) without the file header that GDI+'s BMP
// decoder expects in front of it. Returns an empty vector for a header that does not fit the data.
std::vector<uint8_t> DibToBmpFile(const uint8_t* dib, DWORD size) {
    if (size < sizeof(BITMAPINFOHEADER))
        return {};
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof(h));
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size)
        return {};
    uint64_t colours = h.biClrUsed;
    if (colours == 0 && h.biBitCount <= 8)
        colours = uint64_t{1} << h.biBitCount;
    uint64_t pixelsAt = h.biSize + colours * sizeof(RGBQUAD);
    if (h.biSize == sizeof(BITMAPINFOHEADER) && h.biCompression == BI_BITFIELDS)
        pixelsAt += 3 * sizeof(DWORD);
    if (pixelsAt > size)
        return {};

    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;  // "BM"
    fh.bfSize = static_cast<DWORD>(sizeof(fh) + size);
    fh.bfOffBits = static_cast<DWORD>(sizeof(fh) + pixelsAt);
    std::vector<uint8_t> file(sizeof(fh) + size);
    std::memcpy(file.data(), &fh, sizeof(fh));
    std::memcpy(file.data() + sizeof(fh), dib, size);
    return file;
}
}  // namespace

GdiplusImagePtr LoadPngResource(WORD id) {
    HMODULE module = AfxGetResourceHandle();
    bool isBitmap = false;
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (!found) {
        found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
        isBitmap = true;
    }
    if (!found)
        return nullptr;
    const DWORD size = ::SizeofResource(module, found);
    if (size == 0)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
    if (!bytes)
        return nullptr;
    if (!isBitmap)
        return LoadImageFromBytes(bytes, size);
    std::vector<uint8_t> file = DibToBmpFile(bytes, size);
    return file.empty() ? nullptr : LoadImageFromBytes(file.data(), file.size());
}
