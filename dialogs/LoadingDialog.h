// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Loading..." window: one progress bar, shown while a long step runs.
#include <functional>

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
    // After Create: a Cancel button below the bar, for work that can be stopped; `onCancel`
    // runs when it is pressed. The window goes without it, and is made anew without it.
    void OfferCancel(std::function<void()> onCancel);
    // The button's object name, by which tests find it.
    static constexpr const char* kCancelName = "LoadingCancel";

    CProgressCtrl m_progress;
};
