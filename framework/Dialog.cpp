// CDialog: template dialogs with a modal loop of our own, so PreTranslateMessage sees messages first.
#include "framework/Dialog.h"

#include "framework/WinApp.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // A control already bound is skipped, so later UpdateData(FALSE) calls never subclass it
    // twice.
    if (control.m_hWnd || !pDX || !pDX->m_pDlgWnd)
        return;
    control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd) {
        HWND hwnd = m_hWnd;
        // The handle is copied first because unsubclassing may clear m_hWnd; later messages then
        // go to the window's own procedure, not to this object.
        UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_INITDIALOG)
        return FALSE;  // everything else reached the object first through its subclass
    // lParam is the dialog object that Create or DoModal passed to CreateDialogParamW.
    auto* self = reinterpret_cast<CDialog*>(lParam);
    if (!self || !self->Attach(hwnd, true))
        return TRUE;
    try {
        self->UpdateData(FALSE);
        return self->OnInitDialog();
    } catch (...) {
        AfxReportCallbackException("OnInitDialog");
        return TRUE;
    }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // Only the loading direction counts, so OnInitDialog knows the controls are already bound.
    if (!saveAndValidate)
        m_bDataExchanged = true;
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    // Data exchange normally ran just before; a dialog created some other way still gets its controls bound.
    if (!m_bDataExchanged)
        UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_bModal = false;
    m_bDataExchanged = false;
    HWND hwnd = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate),
                                     pParentWnd ? pParentWnd->m_hWnd : nullptr, &CDialog::DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    // True only when DialogProc attached this object to the window just created.
    return hwnd != nullptr && m_hWnd == hwnd;
}

INT_PTR CDialog::DoModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent) {
        // Falls back to the main window when no parent was given, unless that window is this
        // dialog or is already disabled.
        CWnd* main = AfxGetMainWnd();
        if (main && main != this && main->m_hWnd && ::IsWindowEnabled(main->m_hWnd))
            parent = main->m_hWnd;
    }
    m_bModal = true;
    m_bEnded = false;
    m_bDataExchanged = false;
    m_nModalResult = -1;

    // The owner is disabled before the dialog exists, so it is already disabled during OnInitDialog.
    bool parentDisabled = parent && ::IsWindowEnabled(parent);
    // The owner is disabled only when it was enabled, so the restore below never enables a window
    // someone else disabled.
    if (parentDisabled)
        ::EnableWindow(parent, FALSE);
    HWND hwnd = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), parent,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd || m_hWnd != hwnd) {
        if (hwnd)
            ::DestroyWindow(hwnd);
        if (parentDisabled)
            ::EnableWindow(parent, TRUE);
        m_bModal = false;
        return -1;
    }
    // OnInitDialog may already have ended the dialog; otherwise a template without a visible style
    // is shown here.
    if (!m_bEnded && !::IsWindowVisible(hwnd))
        ::ShowWindow(hwnd, SW_SHOWNORMAL);

    MSG msg;
    while (!m_bEnded) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave WM_QUIT for the outer loop too
            break;
        }
        if (got < 0)
            break;
        // Only the dialog and its descendants go through the pre-translate chain and
        // IsDialogMessage, which turns Tab, Enter and Esc into dialog navigation and commands.
        bool ours = msg.hwnd == hwnd || (m_hWnd && ::IsChild(hwnd, msg.hwnd));
        if (ours && WalkPreTranslate(&msg))
            continue;
        if (ours && ::IsDialogMessageW(hwnd, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }

    // Re-enable the owner before the dialog goes, so activation returns to it.
    if (parentDisabled)
        ::EnableWindow(parent, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ::DestroyWindow(hwnd);
    }
    m_bModal = false;
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    if (m_bModal) {
        // The WM_NULL wakes a GetMessage that is blocked, so the loop tests m_bEnded again; a
        // modeless dialog is only hidden.
        m_bEnded = true;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the modal loop
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT id, UINT code) {
    if (code != BN_CLICKED)  // accelerators and menus have code 0/1; buttons BN_CLICKED (0)
        return FALSE;
    // Enter and Esc reach here as IDOK and IDCANCEL through IsDialogMessage.
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CDialog::WalkPreTranslate(MSG* msg) {
    // Walks from the target window up through its parents and stops at this dialog; for an edit
    // inside a group box it asks the edit, then the group box, then the dialog. Windows without an
    // object of their own are passed over.
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* wnd = FromHandlePermanent(h)) {
            BOOL swallowed = FALSE;
            try {
                swallowed = wnd->PreTranslateMessage(msg);
            } catch (...) {
                AfxReportCallbackException("PreTranslateMessage");
            }
            if (swallowed)
                return TRUE;
        }
        if (h == m_hWnd)
            break;
    }
    return FALSE;
}
