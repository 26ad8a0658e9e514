// CAssetsManagerLayer: the hot-update dialog of a game. A least form on ge::Node that keeps its
// settings and knows the result texts; the update itself comes with the assets manager. Main
// thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

// Receives the dialog, the result code and its text.
using AssetsResultCallback = std::function<void(ge::Node* sender, int code, const std::string& message)>;

class CAssetsManagerLayer : public ge::Node {
public:
    static CAssetsManagerLayer* create();

    // The text shown for a result code.
    static std::string GetResultMessage(int code);

    // Relative to the writable folder.
    void SetStorageDir(const std::string& folder) { m_storageDir = folder; }
    void SetRequireLocalManifest(int require) { m_requireLocalManifest = require; }
    void SetResultCallback(const AssetsResultCallback& callback) { m_resultCallback = callback; }
    void SetTipText(const std::string& text) { m_tipText = text; }
    void Show() { setVisible(true); }
    // Hands a finished update's code, with its text, to the result callback.
    void ReportResult(int code);

    const std::string& GetStorageDir() const { return m_storageDir; }
    int GetRequireLocalManifest() const { return m_requireLocalManifest; }
    const std::string& GetTipText() const { return m_tipText; }

private:
    std::string m_storageDir;
    int m_requireLocalManifest = 0;
    AssetsResultCallback m_resultCallback;
    std::string m_tipText;
};
