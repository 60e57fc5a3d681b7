#pragma once
// The Advanced Edit dialog: one entry's ID and Value, the Value in a multi-line box, and under
// the template's controls a preview of the Value as the game shows it.
#include <QTimer>
#include <cstddef>
#include <string>

#include "SecondaryDialog.h"

namespace platform {
class GameTextPreview;
}

class CAdvancedEdit : public CSecondaryDialog {
    Q_OBJECT
public:
    // The preview shows at most this many bytes of the Value.
    static constexpr std::size_t kPreviewBytes = 4096;
    // How long the preview waits after a change in the Value box before it follows it, so that
    // a burst of keys costs one update.
    static constexpr int kPreviewDelayMs = 100;

    explicit CAdvancedEdit(CDialog* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnEditChange(int id) override;
    void OnDestroy() override;
    // Button 1007: read the boxes, then end with IDOK.
    void OnApply();

    // The preview, while the window is open.
    platform::GameTextPreview* Preview() const { return m_pPreview; }

    std::string m_strID;
    std::string m_strValue;

private:
    // Puts the preview under the template's controls; the window grows by the preview's height.
    void AddPreview();
    // Shows the start of the Value that the Value box holds now.
    void UpdatePreview();

    platform::GameTextPreview* m_pPreview = nullptr;
    QTimer m_previewTimer;
};
