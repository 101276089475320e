// CKestrovaneDlg: the main window (dialog 102).
#pragma once

#include "framework/Dialog.h"

class CKestrovaneDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;
    CKestrovaneDlg() : CDialog(IDD) {}

protected:
    BOOL OnInitDialog() override;
};
