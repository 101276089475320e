// CDialog: a window built from a dialog template, run modally (DoModal) or created as a modeless child (Create).
#pragma once

#include "framework/Wnd.h"

class CDialog;

// Dialog data exchange: binds member control objects to the dialog's items before OnInitDialog runs.
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Attaches `control` to dialog item `id` (subclassing it); does nothing when already attached.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog in its own modal loop and returns the code given to EndDialog (-1 if it could not be made).
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (for example as a child page of another dialog).
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

protected:
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL OnCmdMsg(UINT id, UINT code) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    // Offers a message to PreTranslateMessage of its window and each parent up to this dialog.
    BOOL WalkPreTranslate(MSG* msg);

    bool m_bModal = false;
    bool m_bEnded = false;
    bool m_bDataExchanged = false;
    INT_PTR m_nModalResult = -1;
};
