// Test host page, pictures made at run time, pixel helpers, and the GDI+ session of the test program.
#include "SkinTestSupport.h"

#include "framework/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace skintest {
namespace {

// GDI+ runs for the whole test program, as it runs for the whole program.
class GdiplusEnvironment : public ::testing::Environment {
public:
    // Starts GDI+ once before any test runs; a failed start is reported as a failure of the whole
    // program.
    void SetUp() override {
        m_session = std::make_unique<CGdiplusSession>();
        ASSERT_TRUE(m_session->IsStarted());
    }
    // Destroying the session after all tests ends GDI+.
    void TearDown() override { m_session.reset(); }

private:
    std::unique_ptr<CGdiplusSession> m_session;
};

// Registering during static initialisation adds the environment before the tests run; gtest takes
// the new object and deletes it at the end.
[[maybe_unused]] ::testing::Environment* const g_gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace

TestHost::TestHost(std::vector<std::pair<int, CWnd*>> controls)
    : CDialog(kHostDialogId), m_controls(std::move(controls)) {}

bool TestHost::Open(int width, int height) {
    if (!Create(kHostDialogId, nullptr))
        return false;
    ::SetWindowPos(m_hWnd, nullptr, 20, 20, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(&client);
    void* bits = nullptr;
    // The page's background is a 32-bit DIB of the client size, filled pixel by pixel from
    // BackgroundAt.
    m_bmpBk.CreateDIBSection32(client.right, client.bottom, &bits);
    if (!bits)
        return false;
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            COLORREF c = BackgroundAt(x, y);
            // A 32-bit DIB pixel is 0x00RRGGBB while a COLORREF keeps red in its low byte, so the
            // channels are moved apart here.
            px[y * client.right + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    // The memory DC holds that bitmap so controls can copy their background from m_dcBk.
    m_dcBk.CreateCompatibleDC(static_cast<HDC>(nullptr));
    m_dcBk.SelectObject(&m_bmpBk);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    return true;
}

void TestHost::Place(CWnd& control, int x, int y, int w, int h) {
    control.MoveWindow(x, y, w, h, TRUE);
}

void TestHost::DoDataExchange(CDataExchange* dx) {
    for (auto& [id, control] : m_controls)
        DDX_Control(dx, id, *control);
}

// Every command from a child is recorded and reported as handled, so tests can count clicks
// without any handler.
BOOL TestHost::OnCmdMsg(UINT id, UINT code) {
    m_commands.emplace_back(id, code);
    return TRUE;
}

void PumpMessages() {
    MSG msg;
    // Loops until the queue is empty, so messages posted during dispatch are handled too.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::vector<WPARAM> TakePosted(HWND hwnd, UINT message) {
    std::vector<WPARAM> values;
    MSG msg;
    // Filtering on both window and message leaves all other messages in the queue.
    while (::PeekMessageW(&msg, hwnd, message, message, PM_REMOVE))
        values.push_back(msg.wParam);
    return values;
}

Gdiplus::ARGB Opaque(COLORREF c) {
    return Gdiplus::Color::MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c));
}

GdiplusImagePtr MakeImage(int width, int height, const std::function<Gdiplus::ARGB(int x, int y)>& colour) {
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->SetPixel(x, y, Gdiplus::Color(colour(x, y)));
    return GdiplusImagePtr(bitmap);
}

PrintSurface::PrintSurface(int width, int height, COLORREF fill) {
    // The fill goes onto a 32-bit bitmap selected into a memory DC, so GetPixel later reads back
    // what was drawn.
    m_bmp.CreateDIBSection32(width, height);
    m_dc.CreateCompatibleDC(static_cast<HDC>(nullptr));
    m_dc.SelectObject(&m_bmp);
    m_dc.FillSolidRect(0, 0, width, height, fill);
}

// Filling first means every pixel the window does not paint keeps the fill colour.
PrintSurface::PrintSurface(HWND hwnd, int width, int height, COLORREF fill) : PrintSurface(width, height, fill) {
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Dc()), PRF_CLIENT);
}

// The result is built in place by C++17's guaranteed elision, so the DC and bitmap are not copied.
PrintSurface PrintClient(HWND hwnd, int width, int height, COLORREF fill) {
    return PrintSurface(hwnd, width, height, fill);
}

// The expectations compare these texts so a mismatch prints readable colours.
std::string ColourText(COLORREF c) {
    char text[32];
    std::snprintf(text, sizeof text, "RGB(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::wstring TestDataPath(const wchar_t* name) {
    return ProgramFolder() + L"\\skin_test_data\\" + name;
}

}  // namespace skintest
