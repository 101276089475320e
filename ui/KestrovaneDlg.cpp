// The main window. For now a plain dialog carrying the program's title; the skinned window replaces it.
#include "ui/KestrovaneDlg.h"

BOOL CKestrovaneDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(L"Kestrovane 3");
    return TRUE;
}
