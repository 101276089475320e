// The detection splash: waiting message, drag anywhere, a 500 ms poll of the ready flag.
#include "app/WelcomeDlg.h"

#include "framework/DC.h"
#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"

namespace {
// One brush for every splash, made on the first colour request and kept for the life of the process.
HBRUSH SplashBrush() {
    static HBRUSH brush = ::CreateSolidBrush(RGB(66, 69, 66));
    return brush;
}
}  // namespace

void CWelcomeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1035, m_gif);
}

BOOL CWelcomeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(L"Kestrovane Beta");
    // The animation ships beside the program; a missing file leaves the control empty.
    std::wstring gif = ProgramFolder() + L"\\Res\\waitting.gif";
    m_gif.SetImageFile(gif.c_str());
    m_gif.SetWindowPos(nullptr, 25, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Creates the context on this thread before the detection thread starts, and keeps the thread so that
    // release at shut-down can wait for it.
    StartHardwareDetection();
    SetTimer(kPollTimer, kPollPeriodMs);
    return TRUE;
}

LRESULT CWelcomeDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            CPaintDC dc(this);  // the background comes from the colour handler
            return 0;
        }
        case WM_TIMER: {
            HardwareContext* ctx = GetHardwareContext();
            if (ctx && ctx->m_bReady.load(std::memory_order_acquire))
                OnOK();
            return Default();
        }
        case WM_NCHITTEST: {
            LRESULT hit = Default();
            if (hit == HTCLIENT && (::GetAsyncKeyState(VK_LBUTTON) & 0x8000))
                return HTCAPTION;
            return hit;
        }
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORMSGBOX:
            ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(235, 235, 235));  // readable on the dark brush
            return reinterpret_cast<LRESULT>(SplashBrush());
    }
    return CDialog::OnMessage(msg, wParam, lParam);
}
