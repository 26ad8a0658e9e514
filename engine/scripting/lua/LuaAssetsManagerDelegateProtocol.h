// LuaAssetsManagerDelegateProtocol: the script host's delegate for the single-package assets
// manager; each report calls the script handler registered on the delegate for it (error 33,
// progress 31, success 32). Main thread, where the manager reports.
#pragma once

#include "base/Ref.h"
#include "extensions/assets-manager/AssetsManager.h"

namespace ge {

class LuaAssetsManagerDelegateProtocol : public Ref, public extension::AssetsManagerDelegateProtocol {
public:
    LuaAssetsManagerDelegateProtocol() = default;
    ~LuaAssetsManagerDelegateProtocol() override;

    void onError(extension::AssetsManager::ErrorCode errorCode) override;
    void onProgress(int percent) override;
    void onSuccess() override;
};

} // namespace ge
