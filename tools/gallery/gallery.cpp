// Control gallery: renders every skinned control in its states with the program's pictures on a neutral
// background and writes one PNG sheet per control family, for review by eye.
#include "framework/Dialog.h"
#include "framework/GdiplusImage.h"
#include "framework/ProgramFolder.h"
#include "skin/BmButton.h"
#include "skin/CalTable.h"
#include "skin/FengShan.h"
#include "skin/PngResource.h"
#include "skin/SkinCal.h"
#include "skin/SkinCalYijian.h"
#include "skin/SkinRegion.h"
#include "skin/SkinText.h"
#include "skin/StaticGif.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Default background for host pages and sheets, and the fill behind each control before it prints
// itself.
constexpr COLORREF kNeutral = RGB(128, 128, 128);
// Labels are drawn in dark grey on the skins' light plates; a light neutral shows them as they will look.
constexpr COLORREF kLightNeutral = RGB(232, 232, 232);
// Dialog template id used both by the CDialog constructor and by Create in Open.
constexpr UINT kHostId = 100;
// Space in pixels around sheet items and between rows.
constexpr int kMargin = 12;
// Height kept below each item for its caption when a row's height is measured.
constexpr int kCaptionHeight = 16;

// The host page: its controls attached by data exchange, a neutral background DC of its client size.
class GalleryHost : public CDialog {
public:
    // Keeps the ids and control pointers without owning them. In every gallery function the
    // controls are declared before the host, so the host is destroyed first.
    explicit GalleryHost(std::vector<std::pair<int, CWnd*>> controls, COLORREF background = kNeutral)
        : CDialog(kHostId), m_controls(std::move(controls)), m_background(background) {}

    // Creates the page from the template, sizes it to 600 by 420, and builds m_dcBk over a 32-bit
    // bitmap of the client size filled with the background. It returns false only when Create
    // fails; the caller then writes no sheet for that family and counts no failure.
    bool Open() {
        if (!Create(kHostId, nullptr))
            return false;
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 600, 420, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r{};
        GetClientRect(&r);
        m_bmpBk.CreateDIBSection32(r.right, r.bottom);
        // A memory DC compatible with the screen; m_bmpBk stays selected into it for the host's
        // life.
        m_dcBk.CreateCompatibleDC(static_cast<HDC>(nullptr));
        m_dcBk.SelectObject(&m_bmpBk);
        m_dcBk.FillSolidRect(r, m_background);
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        return true;
    }

    // Public so controls can borrow it through their m_pBkDC. Every caller sets that pointer only
    // after Open has filled this DC.
    CDC m_dcBk;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        for (auto& [id, control] : m_controls)
            DDX_Control(dx, id, *control);
    }
    BOOL OnCmdMsg(UINT, UINT) override { return TRUE; }  // clicks on the gallery's controls mean nothing

private:
    std::vector<std::pair<int, CWnd*>> m_controls;
    COLORREF m_background;
    CBitmap m_bmpBk;
};

// One PNG sheet: controls printed left to right in rows, each with a caption under it.
class Sheet {
public:
    // Builds a 32-bit DIB section of the full sheet size and keeps its pixel pointer for Save.
    // Text is drawn transparent so captions leave the background around their letters, and the
    // first item goes at the top-left margin.
    Sheet(int width, int height, COLORREF background = kNeutral, COLORREF captions = RGB(255, 255, 255))
        : m_width(width), m_height(height), m_background(background), m_captions(captions) {
        m_bmp.CreateDIBSection32(width, height, &m_bits);
        m_dc.CreateCompatibleDC(static_cast<HDC>(nullptr));
        m_dc.SelectObject(&m_bmp);
        m_dc.FillSolidRect(0, 0, width, height, background);
        m_dc.SetBkMode(TRANSPARENT);
        m_dc.SelectStockObject(DEFAULT_GUI_FONT);
        m_x = kMargin;
        m_y = kMargin;
    }

    // Prints `control` (WM_PRINTCLIENT: the same drawing as its WM_PAINT) at the next place of the row.
    void Add(CWnd& control, const std::wstring& caption) {
        RECT r{};
        control.GetClientRect(&r);
        CBitmap bmp;
        // The control prints into its own bitmap of its client size. The bitmap is filled first
        // with the sheet background so any pixel the control leaves unpainted shows that color.
        bmp.CreateDIBSection32(r.right, r.bottom);
        CDC dc;
        dc.CreateCompatibleDC(static_cast<HDC>(nullptr));
        dc.SelectObject(&bmp);
        dc.FillSolidRect(r, m_background);
        control.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), PRF_CLIENT);
        // An item takes the wider of the control and its caption, so a 22-pixel button whose
        // caption measures more than 22 pixels takes the caption's width.
        const int w = std::max<int>(r.right, m_dc.GetTextExtent(caption).cx);
        // When the item would reach into the right margin, a new row starts. An item wider than
        // the sheet is still placed at the row start.
        if (m_x + w > m_width - kMargin)
            NewRow();
        m_dc.BitBlt(m_x, m_y, r.right, r.bottom, &dc, 0, 0, SRCCOPY);
        m_dc.SetTextColor(m_captions);
        m_dc.TextOut(m_x, m_y + r.bottom + 2, caption);
        m_x += w + kMargin;
        // A row of 22-pixel buttons gets a height of 22+16 = 38, so NewRow moves the next row
        // 38+12 = 50 pixels lower.
        m_rowHeight = std::max<int>(m_rowHeight, r.bottom + kCaptionHeight);
    }

    // Starts the next family on a fresh row. On a row that holds nothing yet, m_rowHeight is 0 and
    // only a margin is added.
    void NewRow() {
        m_x = kMargin;
        m_y += m_rowHeight + kMargin;
        m_rowHeight = 0;
    }

    // Copies a picture already drawn somewhere else (a DC) into the row.
    void AddPicture(HDC src, int w, int h, const std::wstring& caption) {
        if (m_x + w > m_width - kMargin)
            NewRow();
        // Copies w by h pixels from the source DC's origin; src must stay valid for the call.
        m_dc.BitBlt(m_x, m_y, w, h, src, 0, 0, SRCCOPY);
        m_dc.SetTextColor(m_captions);
        m_dc.TextOut(m_x, m_y + h + 2, caption);
        m_x += std::max<int>(w, m_dc.GetTextExtent(caption).cx) + kMargin;
        m_rowHeight = std::max(m_rowHeight, h + kCaptionHeight);
    }

    // Returns false when no PNG encoder is found or GDI+ cannot write the file; the free Save
    // function counts that as a failure.
    bool Save(const std::wstring& path) const {
        CLSID png{};
        if (!FindPngEncoder(&png))
            return false;
        // A GDI+ bitmap over the DIB section's own top-down 32-bit rows.
        Gdiplus::Bitmap image(m_width, m_height, m_width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(m_bits));
        return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }

private:
    // Uses the GDI+ two-step query: first the count and byte size, then the codec array into a
    // buffer of that size. That buffer also holds the strings, such as MimeType, that the entries
    // point to. The MIME type is matched without regard to case.
    static bool FindPngEncoder(CLSID* out) {
        UINT count = 0, bytes = 0;
        if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
            return false;
        std::vector<BYTE> buffer(bytes);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
            return false;
        for (UINT i = 0; i < count; ++i)
            if (lstrcmpiW(codecs[i].MimeType, L"image/png") == 0) {
                *out = codecs[i].Clsid;
                return true;
            }
        return false;
    }

    int m_width, m_height;
    COLORREF m_background, m_captions;
    // Points into m_bmp's pixels and is valid only while m_bmp lives.
    void* m_bits = nullptr;
    CBitmap m_bmp;
    CDC m_dc;
    // Where the next item goes, and the height of the tallest item in the current row.
    int m_x = 0, m_y = 0, m_rowHeight = 0;
};

// Number of sheets that could not be written; wmain returns 1 when it is not zero.
int g_failures = 0;

// Writes the sheet to folder\name and prints the outcome to standard output.
void Save(const Sheet& sheet, const std::wstring& folder, const wchar_t* name) {
    const std::wstring path = folder + L"\\" + name;
    if (sheet.Save(path)) {
        std::wprintf(L"wrote %ls\n", path.c_str());
    } else {
        std::wprintf(L"could not write %ls\n", path.c_str());
        ++g_failures;
    }
}

std::wstring Number(int n) {
    return std::to_wstring(n);
}

// Each push entry gives a normal and a pressed bitmap id with the button size. Each button is
// printed as it is, then after a left-button press at (2,2) inside it, and is released before the
// next entry.
void Buttons(const std::wstring& folder) {
    CBmButton push, tab, check;
    GalleryHost host({{1001, &push}, {1002, &tab}, {1010, &check}});
    if (!host.Open())
        return;
    Sheet sheet(760, 420);
    struct Push {
        UINT first, second;
        SIZE size;
    };
    const Push pushes[] = {
        {131, 130, {22, 22}}, {133, 132, {22, 22}}, {135, 134, {22, 22}}, {136, 137, {22, 22}},  {151, 151, {81, 24}},
        {152, 152, {81, 24}}, {153, 153, {81, 24}}, {215, 215, {81, 24}}, {199, 199, {20, 19}},  {200, 200, {20, 19}},
        {197, 196, {22, 21}}, {194, 194, {72, 26}}, {195, 195, {72, 26}}, {213, 213, {138, 43}}, {212, 212, {138, 43}},
        {208, 208, {80, 26}}, {207, 207, {80, 26}}, {209, 209, {80, 26}},
    };
    for (const Push& p : pushes) {
        push.SetBitmaps(p.first, p.second);
        push.MoveWindow(10, 10, p.size.cx, p.size.cy);
        sheet.Add(push, Number(p.first));
        push.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        sheet.Add(push, Number(p.second) + L" pressed");
        push.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    sheet.NewRow();
    struct Tab {
        UINT first, second;
        SIZE size;
    };
    const Tab tabs[] = {{168, 169, {83, 29}}, {166, 167, {89, 29}}, {170, 171, {77, 28}}};
    // Tab mode and selection are set on the members directly, and each tab is printed once
    // unselected and once selected.
    tab.m_bTabMode = true;
    for (const Tab& t : tabs) {
        tab.SetBitmaps(t.first, t.second);
        tab.MoveWindow(10, 50, t.size.cx, t.size.cy);
        tab.m_bSelected = false;
        sheet.Add(tab, L"tab " + Number(t.first));
        tab.m_bSelected = true;
        sheet.Add(tab, L"selected " + Number(t.second));
    }
    sheet.NewRow();
    // The check box is printed unchecked, then checked, then disabled while still checked.
    check.SetCheckBitmaps();
    check.MoveWindow(10, 90, 20, 20);
    sheet.Add(check, L"unchecked");
    check.SetCheck(BST_CHECKED);
    sheet.Add(check, L"checked");
    check.EnableWindow(FALSE);
    sheet.Add(check, L"disabled");
    Save(sheet, folder, L"buttons.png");
}

// Prints one label per text case over the light page and sheet, with black captions. Cases that do
// not share the font clear m_pFont and get a "system font" caption prefix; an empty text is
// captioned "(empty)".
void Texts(const std::wstring& folder) {
    CSkinText label;
    GalleryHost host({{1003, &label}}, kLightNeutral);
    if (!host.Open())
        return;
    // The shared text font as the application makes it: the dialog's font at height -10, weight 400.
    LOGFONTW lf{};
    ::GetObjectW(host.GetFont(), sizeof lf, &lf);
    // A negative lfHeight asks GDI for a character height of 10 logical units, not counting
    // internal leading.
    lf.lfHeight = -10;
    lf.lfWeight = FW_NORMAL;
    CFont font;
    // The font lives until the function returns, so the label can use it for every print.
    font.CreateFontIndirect(&lf);
    label.m_pBkDC = &host.m_dcBk;
    Sheet sheet(640, 110, kLightNeutral, RGB(0, 0, 0));
    struct Text {
        const wchar_t* text;
        SIZE size;
        bool shared;
    };
    const Text texts[] = {
        {L"220.0 MHz", {46, 21}, true},   {L"1.7 V", {31, 21}, true},
        {L"133.33 MHz", {100, 21}, true}, {L"Intel(R) Core(TM) i7-920 CPU @ 2.67GHz", {123, 21}, true},
        {L"45.0 °C", {35, 20}, true},     {L"2173 RPM", {110, 20}, true},
        {L"3.60 GHz", {100, 21}, false},  {L"", {60, 21}, true},
    };
    for (const Text& t : texts) {
        label.m_pFont = t.shared ? &font : nullptr;
        label.MoveWindow(10, 10, t.size.cx, t.size.cy);
        label.SetWindowText(t.text);
        sheet.Add(label, std::wstring(t.shared ? L"" : L"system font ") + (*t.text ? t.text : L"(empty)"));
    }
    Save(sheet, folder, L"text.png");
}

void Sliders(const std::wstring& folder) {
    CSkinCal advanced, meter;
    CSkinCalYijian oneKey;
    GalleryHost host({{1004, &advanced}, {1005, &oneKey}, {1006, &meter}});
    if (!host.Open())
        return;
    // The controls hold raw pointers taken with get(), so these GdiplusImagePtr objects must stay
    // alive until the sheet is saved at the end of the function.
    GdiplusImagePtr thumb = LoadPngResource(175);
    GdiplusImagePtr level = LoadPngResource(173), levelOff = LoadPngResource(174);
    GdiplusImagePtr oneLevel = LoadPngResource(176), oneLevelOff = LoadPngResource(177);
    GdiplusImagePtr meterLevel = LoadPngResource(178);
    Sheet sheet(760, 330);

    advanced.m_pBkDC = &host.m_dcBk;
    advanced.MoveWindow(31, 83, 14, 162);
    advanced.m_pThumb = thumb.get();
    advanced.m_pFill = level.get();
    advanced.m_pFillDisabled = levelOff.get();
    advanced.m_nFillX = 4;
    advanced.m_bDraggable = true;
    // The advanced slider is printed at four values, then at two more after EnableWindow(FALSE),
    // the state that m_pFillDisabled is set for.
    for (int v : {0, 33, 70, 100}) {
        advanced.SetValue(v);
        sheet.Add(advanced, Number(v));
    }
    advanced.EnableWindow(FALSE);
    for (int v : {20, 50}) {
        advanced.SetValue(v);
        sheet.Add(advanced, L"off " + Number(v));
    }

    oneKey.m_pBkDC = &host.m_dcBk;
    oneKey.MoveWindow(69, 27, 14, 240);
    oneKey.m_pThumb = thumb.get();
    oneKey.m_pFill = oneLevel.get();
    oneKey.m_pFillDisabled = oneLevelOff.get();
    oneKey.m_nFillX = 2;
    oneKey.m_bDraggable = true;
    for (int v : {0, 33, 54, 79, 100}) {
        oneKey.SetValue(v);
        sheet.Add(oneKey, Number(v));
    }
    oneKey.EnableWindow(FALSE);
    oneKey.SetValue(54);
    sheet.Add(oneKey, L"off 54");

    // The meter gets no thumb picture and is not made draggable, unlike the two sliders above.
    meter.m_pBkDC = &host.m_dcBk;
    meter.MoveWindow(72, 36, 16, 128);
    meter.m_pFill = meterLevel.get();
    meter.m_nFillX = 2;
    for (int v : {0, 1, 2, 45, 100}) {
        meter.SetValue(v);
        sheet.Add(meter, Number(v));
    }
    Save(sheet, folder, L"sliders.png");
}

void Gauges(const std::wstring& folder) {
    CCalTable large, small;
    GalleryHost host({{1004, &large}, {1005, &small}});
    if (!host.Open())
        return;
    GdiplusImagePtr bigNeedle = LoadPngResource(154), smallNeedle = LoadPngResource(172);
    Sheet sheet(1060, 720);
    struct Reading {
        int angle;
        double value;
    };
    struct Gauge {
        CCalTable& gauge;
        int size, style, pivot;
        Gdiplus::Image* needle;
        std::vector<Reading> readings;
    };
    // Gauge holds a reference, so each CCalTable is set up again by the next entry of its size.
    // LoadDigits then runs once per entry, before that entry's readings.
    const Gauge gauges[] = {
        {large, 240, 0, 10, bigNeedle.get(), {{328, 0.0}, {90, 3.5}, {4, 2.0}, {147, 4.5}}},
        {large, 222, 3, 10, bigNeedle.get(), {{90, 3.5}, {359, 1.9}}},
        {small, 140, 1, 6, smallNeedle.get(), {{328, 0.0}, {90, 160.0}, {147, 180.0}}},
        {small, 150, 4, 6, smallNeedle.get(), {{90, 350.0}, {118, 400.25}, {3, 12.25}}},
    };
    for (const Gauge& g : gauges) {
        g.gauge.m_pBkDC = &host.m_dcBk;
        g.gauge.MoveWindow(10, 10, g.size, g.size);
        g.gauge.m_pNeedle = g.needle;
        g.gauge.m_nPivot = g.pivot;
        g.gauge.LoadDigits(g.style);
        // Angle and value are written to the members and Render is called before each print, so
        // every picture shows one reading.
        for (const Reading& r : g.readings) {
            g.gauge.m_nAngle = r.angle;
            g.gauge.m_dValue = r.value;
            g.gauge.Render();
            wchar_t caption[64];
            // swprintf writes at most 64 characters with the terminator; the longest caption here,
            // such as "style 4, 118 deg, 400.250", is 25.
            std::swprintf(caption, 64, L"style %d, %d deg, %.3f", g.style, r.angle, r.value);
            sheet.Add(g.gauge, caption);
        }
    }
    Save(sheet, folder, L"gauges.png");
}

void Fans(const std::wstring& folder) {
    CFengShan big, little;
    GalleryHost host({{1004, &big}, {1005, &little}});
    if (!host.Open())
        return;
    GdiplusImagePtr bigFan = LoadPngResource(149), littleFan = LoadPngResource(150);
    Sheet sheet(1060, 420);
    big.m_pBkDC = &host.m_dcBk;
    big.MoveWindow(212, 5, 190, 190);
    big.m_pImage = bigFan.get();
    big.m_nStep = 17;
    // A WM_TIMER with kFanTimerId is sent after each print, so tick 0 is the picture before any
    // timer message.
    for (int tick = 0; tick < 4; ++tick) {
        sheet.Add(big, L"fan 1, tick " + Number(tick));
        big.SendMessage(WM_TIMER, kFanTimerId);
    }
    sheet.NewRow();
    little.m_pBkDC = &host.m_dcBk;
    little.MoveWindow(404, 120, 138, 140);
    little.m_pImage = littleFan.get();
    little.m_nStep = 27;
    for (int tick = 0; tick < 4; ++tick) {
        sheet.Add(little, L"fan 2, tick " + Number(tick));
        little.SendMessage(WM_TIMER, kFanTimerId);
    }
    Save(sheet, folder, L"fans.png");
}

void Images(const std::wstring& folder) {
    CStaticGif gif;
    GalleryHost host({{1020, &gif}});
    if (!host.Open())
        return;
    Sheet sheet(760, 800);
    // The GIF control is printed once before any file is set, then as four frames of a GIF from
    // the program's Res folder.
    sheet.Add(gif, L"empty");
    gif.SetImageFile((ProgramFolder() + L"\\Res\\waitting.gif").c_str());
    ::KillTimer(gif.m_hWnd, kGifTimerId);  // the sheet steps the frames itself
    for (int frame = 0; frame < 4; ++frame) {
        sheet.Add(gif, L"frame " + Number(frame));
        gif.SendMessage(WM_TIMER, kGifTimerId);
    }
    sheet.NewRow();

    // The shaped dialogs: each skin with its window region applied (cut pixels in black).
    for (UINT id : {193u, 206u, 211u}) {
        CBitmap skin;
        // A bitmap resource that fails to load is skipped without counting a failure.
        if (!skin.LoadBitmap(id))
            continue;
        const SIZE size = skin.GetSize();
        CDC skinDC;
        skinDC.CreateCompatibleDC(static_cast<HDC>(nullptr));
        skinDC.SelectObject(&skin);
        // A popup of the skin's size, never shown, exists only to receive the region SetSkinRegion
        // builds from the skin DC.
        HWND popup = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, size.cx, size.cy, nullptr,
                                       nullptr, ::GetModuleHandleW(nullptr), nullptr);
        SetSkinRegion(popup, skinDC.GetSafeHdc());
        CRgn region;
        // An empty region handle that GetWindowRgn fills with a copy of the popup's region.
        region.CreateRectRgn(0, 0, 0, 0);
        ::GetWindowRgn(popup, region);
        CBitmap shaped;
        shaped.CreateDIBSection32(size.cx, size.cy);
        CDC shapedDC;
        shapedDC.CreateCompatibleDC(static_cast<HDC>(nullptr));
        shapedDC.SelectObject(&shaped);
        // Black first, then the skin copied through the region clip, so pixels outside the region
        // stay black.
        shapedDC.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 0, 0));
        ::SelectClipRgn(shapedDC.GetSafeHdc(), region);
        shapedDC.BitBlt(0, 0, size.cx, size.cy, &skinDC, 0, 0, SRCCOPY);
        ::SelectClipRgn(shapedDC.GetSafeHdc(), nullptr);
        ::DestroyWindow(popup);
        sheet.AddPicture(shapedDC.GetSafeHdc(), size.cx, size.cy, L"skin " + Number(static_cast<int>(id)));
    }
    Save(sheet, folder, L"images.png");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The GDI+ session must be running before any PNG is loaded or saved; it ends when gdiplus
    // goes out of scope at return.
    CGdiplusSession gdiplus;
    if (!gdiplus.IsStarted()) {
        std::fwprintf(stderr, L"GDI+ did not start\n");
        return 1;
    }
    // The output folder is the first argument, or a gallery folder in the program folder. A
    // failing CreateDirectoryW, for example when the folder exists, is ignored and shows up only
    // as failed writes.
    const std::wstring folder = argc > 1 ? argv[1] : ProgramFolder() + L"\\gallery";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    Buttons(folder);
    Texts(folder);
    Sliders(folder);
    Gauges(folder);
    Fans(folder);
    Images(folder);
    // Exit code 1 when at least one sheet could not be written; a family whose host did not open
    // adds nothing to that count.
    return g_failures == 0 ? 0 : 1;
}
