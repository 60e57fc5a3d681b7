// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Loading..." window: one progress bar, shown while a long step runs.
#include "ProgressCtrl.h"
#include "SecondaryDialog.h"

class CLoadingDialog : public CSecondaryDialog {
    Q_OBJECT
public:
    // The window's object name, by which benchmarks and tests know it among the windows.
    static constexpr const char* kWindowName = "LoadingWindow";

    explicit CLoadingDialog(CDialog* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The bar is bound while the window exists.
    void OnDestroy() override;

    CProgressCtrl m_progress;
};
