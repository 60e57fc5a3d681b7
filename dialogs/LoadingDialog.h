#pragma once
// The "Loading..." window: one progress bar, shown while a long step runs.
#include "ProgressCtrl.h"
#include "SecondaryDialog.h"

class CLoadingDialog : public CSecondaryDialog {
    Q_OBJECT
public:
    explicit CLoadingDialog(CDialog* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    // The bar is bound while the window exists.
    void OnDestroy() override;

    CProgressCtrl m_progress;
};
