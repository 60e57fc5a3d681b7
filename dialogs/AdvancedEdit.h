#pragma once
// The Advanced Edit dialog: one entry's ID and Value, the Value in a multi-line box.
#include <string>

#include "SecondaryDialog.h"

class CAdvancedEdit : public CSecondaryDialog {
    Q_OBJECT
public:
    explicit CAdvancedEdit(CDialog* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id) override;
    // Button 1007: read the boxes, then end with IDOK.
    void OnApply();

    std::string m_strID;
    std::string m_strValue;
};
