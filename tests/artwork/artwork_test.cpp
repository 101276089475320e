// Reads every picture of the artwork table back from this program's own resources and checks form and size.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "res/artwork_table.h"

namespace {

// The cut-out colour of the shaped dialogs; GetPixel returns a COLORREF, so the comparisons below
// need an exact match of all three channels.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A view of resource bytes that stay in the loaded module, so nothing here frees them; null data
// and size 0 mean the resource was not found or not loaded.
struct ResourceBytes {
    const uint8_t* data = nullptr;
    DWORD size = 0;
};

// Searches the test executable itself (GetModuleHandleW(nullptr)), so every picture checked here
// must be linked into the test program under the same id and type.
ResourceBytes FindBytes(int id, const wchar_t* type) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) {
        return {};
    }
    // SizeofResource gives the exact byte count, which the callers use to bound every read into
    // data.
    return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(module, found)};
}

// Reads four bytes most significant first, the order PNG uses for its integers; for example, 00 00
// 01 00 gives 256.
uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Owns a bitmap loaded from the resources.
class ScopedBitmap {
public:
    // LR_CREATEDIBSECTION keeps the stored pixel format, so GetObjectW reports the file's own bit
    // depth and not the screen's; handle_ stays null when loading fails.
    explicit ScopedBitmap(int id)
        : handle_(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP,
                                                  0, 0, LR_CREATEDIBSECTION))) {}
    ~ScopedBitmap() {
        if (handle_) {
            DeleteObject(handle_);
        }
    }
    // Copying is disabled so that the handle is deleted exactly once.
    ScopedBitmap(const ScopedBitmap&) = delete;
    ScopedBitmap& operator=(const ScopedBitmap&) = delete;
    HBITMAP get() const { return handle_; }

private:
    HBITMAP handle_;
};

// GDI+ has to be started before any Gdiplus object is built and shut down after all of them are
// destroyed, so each GDI+ test declares the session first.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (ok_) {
            Gdiplus::GdiplusShutdown(token_);
        }
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Used as the SCOPED_TRACE label, so a failed check names the resource id that caused it.
std::string Name(const KvArtwork& art) {
    return "picture " + std::to_string(art.id);
}

TEST(Artwork, EveryBitmapIs24BitAtItsSize) {
    // The final EXPECT_GT(count, 0) makes the test fail when the table has no bitmaps, instead of
    // passing with nothing checked.
    int count = 0;
    for (const KvArtwork& art : kArtworkTable) {
        if (art.form != kArtworkBitmap) {
            continue;
        }
        ++count;
        SCOPED_TRACE(Name(art));
        ResourceBytes raw = FindBytes(art.id, MAKEINTRESOURCEW(2) /* RT_BITMAP */);
        ASSERT_NE(raw.data, nullptr);
        // An RT_BITMAP resource starts with its BITMAPINFOHEADER; it is copied out rather than
        // read through a cast pointer.
        ASSERT_GE(raw.size, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header;
        std::memcpy(&header, raw.data, sizeof(header));
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));

        // Loads the same resource a second time, through LoadImageW, to check the size that
        // Windows itself reports.
        ScopedBitmap bitmap(art.id);
        ASSERT_NE(bitmap.get(), nullptr);
        BITMAP info = {};
        ASSERT_NE(GetObjectW(bitmap.get(), sizeof(info), &info), 0);
        EXPECT_EQ(info.bmWidth, art.width);
        EXPECT_EQ(info.bmHeight, art.height);
        EXPECT_EQ(info.bmBitsPixel, 24);
    }
    EXPECT_GT(count, 0);
}

TEST(Artwork, EveryPngHasAlphaAndDecodesAtItsSize) {
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.ok());
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    int count = 0;
    for (const KvArtwork& art : kArtworkTable) {
        if (art.form != kArtworkPng) {
            continue;
        }
        ++count;
        SCOPED_TRACE(Name(art));
        ResourceBytes raw = FindBytes(art.id, L"PNG");
        ASSERT_NE(raw.data, nullptr);
        // The signature (8 bytes), the IHDR length (4), type (4), data (13) and CRC (4) make 33
        // bytes; the reads below reach no further than byte 25.
        ASSERT_GT(raw.size, 33u);
        ASSERT_EQ(std::memcmp(raw.data, kSignature, 8), 0);
        // IHDR has to be the first chunk, so the width sits at offset 16, the height at 20, the
        // bit depth at 24 and the colour type at 25.
        ASSERT_EQ(std::memcmp(raw.data + 12, "IHDR", 4), 0);
        EXPECT_EQ(ReadBigEndian32(raw.data + 16), static_cast<uint32_t>(art.width));
        EXPECT_EQ(ReadBigEndian32(raw.data + 20), static_cast<uint32_t>(art.height));
        EXPECT_EQ(raw.data[24], 8);  // bits per channel
        EXPECT_EQ(raw.data[25], 6);  // colour type: RGB with alpha

        // Decoded the way the program decodes it: GDI+ over a stream on a copy of the bytes.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, raw.size);
        // The block is movable because CreateStreamOnHGlobal requires it; the bytes are copied in
        // because resource memory cannot be handed to the stream.
        ASSERT_NE(block, nullptr);
        std::memcpy(GlobalLock(block), raw.data, raw.size);
        GlobalUnlock(block);
        IStream* stream = nullptr;
        // With TRUE the stream frees the block on its last Release, so the block is never freed
        // directly.
        ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
        {
            // The inner scope destroys the bitmap before the stream is released and before the
            // GDI+ session ends.
            Gdiplus::Bitmap image(stream);
            ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
            EXPECT_EQ(image.GetWidth(), static_cast<UINT>(art.width));
            EXPECT_EQ(image.GetHeight(), static_cast<UINT>(art.height));
            // Confirms after decoding what colour type 6 promised in the header.
            EXPECT_TRUE(Gdiplus::IsAlphaPixelFormat(image.GetPixelFormat()));
        }
        stream->Release();
    }
    EXPECT_GT(count, 0);
}

TEST(Artwork, IconHoldsTheUsualSizes) {
    for (const KvArtwork& art : kArtworkTable) {
        if (art.form != kArtworkIcon) {
            continue;
        }
        SCOPED_TRACE(Name(art));
        ResourceBytes group = FindBytes(art.id, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
        ASSERT_NE(group.data, nullptr);
        // The group header is 6 bytes, and the entry count is stored little-endian in bytes 4 and
        // 5.
        ASSERT_GE(group.size, 6u);
        const int entries = group.data[4] | (group.data[5] << 8);
        // Each entry is 14 bytes, so five sizes need 6 + 70 = 76 bytes; any other total means a
        // broken group.
        ASSERT_EQ(group.size, 6u + 14u * entries);
        std::vector<int> sizes;
        for (int i = 0; i < entries; ++i) {
            const uint8_t* e = group.data + 6 + 14 * i;
            // A width byte of 0 stands for 256 in icon entries.
            sizes.push_back(e[0] == 0 ? 256 : e[0]);
            EXPECT_EQ(e[0], e[1]);
        }
        // The sizes must appear in exactly this order and with no duplicates.
        EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
        EXPECT_EQ(art.width, 256);
        for (int size : {16, 32, 48}) {
            HICON icon = static_cast<HICON>(
                LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(art.id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << size;
            ICONINFO info = {};
            // GetIconInfo creates the colour and mask bitmaps, and the caller deletes them below.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP colour = {};
            GetObjectW(info.hbmColor, sizeof(colour), &colour);
            EXPECT_EQ(colour.bmWidth, size);
            EXPECT_EQ(colour.bmHeight, size);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
    }
}

// The shaped dialogs cut their window region from magenta pixels in the 10 x 10 corner squares: every corner
// must have some, symmetrically, and the middle of every edge must be part of the window.
TEST(Artwork, DialogSkinsHaveMagentaCorners) {
    for (int id : {193, 206, 211}) {
        SCOPED_TRACE(id);
        ScopedBitmap bitmap(id);
        ASSERT_NE(bitmap.get(), nullptr);
        BITMAP info = {};
        GetObjectW(bitmap.get(), sizeof(info), &info);
        const int w = info.bmWidth;
        const int h = info.bmHeight;
        // GetPixel needs the bitmap selected into a memory DC.
        HDC dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap.get());
        int corners[4] = {0, 0, 0, 0};
        // Each corner square is read by mirroring x, y or both, so the four counts match only when
        // the corners mirror each other; a 3-pixel triangle at top left needs 3 magenta pixels in
        // every corner.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                corners[0] += GetPixel(dc, x, y) == kMagenta;
                corners[1] += GetPixel(dc, w - 1 - x, y) == kMagenta;
                corners[2] += GetPixel(dc, x, h - 1 - y) == kMagenta;
                corners[3] += GetPixel(dc, w - 1 - x, h - 1 - y) == kMagenta;
            }
        }
        EXPECT_GT(corners[0], 0);
        EXPECT_EQ(corners[1], corners[0]);
        EXPECT_EQ(corners[2], corners[0]);
        EXPECT_EQ(corners[3], corners[0]);
        // Fewer than half of each 100-pixel square may be cut away.
        EXPECT_LT(corners[0], 50);
        EXPECT_NE(GetPixel(dc, w / 2, 0), kMagenta);
        EXPECT_NE(GetPixel(dc, 0, h / 2), kMagenta);
        EXPECT_NE(GetPixel(dc, w - 1, h / 2), kMagenta);
        EXPECT_NE(GetPixel(dc, w / 2, h - 1), kMagenta);
        // The old object is restored before DeleteDC, so the bitmap is no longer selected when
        // ScopedBitmap deletes it.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
}

// The small digit style draws its 8 x 8 pictures into cells 16 pixels high (DrawState in bitmap mode): the rows
// below the picture must keep the skin's readout window, not a band of some other colour.
TEST(Artwork, SmallDigitCellsLeaveTheSkinBelowThePicture) {
    const COLORREF kSkin = RGB(1, 2, 3);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen DC, because a bitmap compatible with a fresh
    // memory DC is monochrome and could not hold kSkin.
    HBITMAP target = CreateCompatibleBitmap(screen, 16, 24);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(target, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    HBRUSH brush = CreateSolidBrush(kSkin);
    RECT all = {0, 0, 16, 24};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ScopedBitmap digit(188);  // the digit 9
    ASSERT_NE(digit.get(), nullptr);
    // The call draws at 2,2 with a cell 8 wide and 16 high, while the picture is only 8 high.
    ASSERT_TRUE(DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(digit.get()), 0, 2, 2, 8, 16, DST_BITMAP));
    int painted = 0;
    // Rows and columns 2 to 9 hold the 8 x 8 picture; 64 means every one of its pixels replaced
    // the fill.
    for (int y = 2; y < 10; ++y) {
        for (int x = 2; x < 10; ++x) {
            painted += GetPixel(dc, x, y) != kSkin;
        }
    }
    EXPECT_EQ(painted, 64);
    // Rows 10 to 17 are the lower half of the 16-high cell and must still show the fill.
    for (int y = 10; y < 18; ++y) {
        for (int x = 2; x < 10; ++x) {
            EXPECT_EQ(GetPixel(dc, x, y), kSkin) << x << "," << y;
        }
    }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Cuts the path at its last separator; if there is none, npos keeps the whole string.
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// The splash shows this file at 25, 25 in a dialog of 186 x 52 dialog units and steps it every 100 ms.
TEST(Artwork, WaitingAnimationShipsBesideTheProgram) {
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.ok());
    const std::wstring path = ProgramFolder() + L"\\Res\\waitting.gif";
    Gdiplus::Image image(path.c_str());
    ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
    EXPECT_LE(image.GetWidth(), 48u);
    EXPECT_LE(image.GetHeight(), 48u);
    GUID dimension;
    // Only the first frame dimension is read, and that is the one whose frames CStaticGif counts.
    ASSERT_EQ(image.GetFrameDimensionsList(&dimension, 1), Gdiplus::Ok);
    EXPECT_GE(image.GetFrameCount(&dimension), 4u);
}

// The warning dialog reads at most 65 535 bytes of licence.txt in the ANSI code page; on Chinese systems that
// is code page 936, so the file must be valid GBK.
TEST(Artwork, LicenceIsGbkText) {
    const std::wstring path = ProgramFolder() + L"\\licence.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The buffer is larger than 65 535, so an over-long file reads at least that many bytes and
    // fails the check below instead of being cut short.
    std::vector<char> bytes(70000);
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    ASSERT_GT(read, 0u);
    EXPECT_LT(read, 65535u);
    EXPECT_EQ(std::memchr(bytes.data(), 0, read), nullptr);
    // MB_ERR_INVALID_CHARS makes this sizing call return 0 on any invalid sequence, so a positive
    // count shows the bytes are valid in code page 936.
    const int chars = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(read), nullptr, 0);
    ASSERT_GT(chars, 0);
    std::wstring text(chars, L'\0');
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(read), &text[0], chars);
    // The decoded text has to contain the expected phrase and Windows line breaks.
    EXPECT_NE(text.find(L"同意继续"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\n"), std::wstring::npos);
}

}  // namespace
