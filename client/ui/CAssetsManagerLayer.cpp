// CAssetsManagerLayer. Main thread only.
#include "client/ui/CAssetsManagerLayer.h"

CAssetsManagerLayer* CAssetsManagerLayer::create() {
    auto* layer = new CAssetsManagerLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::string CAssetsManagerLayer::GetResultMessage(int code) {
    switch (code) {
    case 0:
        return "更新失败，本地更新配置文件不存在，请重新下载安装或联系官方客服！";
    case 1:
        return "下载更新配置文件失败，请稍后重试！";
    case 2:
        return "解析更新配置文件失败，请稍后重试！";
    case 4:
        return "已经更新到最新版本！";
    case 7:
        return "下载失败，请稍后重试！";
    case 8:
        return "更新完成！";
    case 9:
        return "更新失败，下载错误！";
    case 10:
        return "文件解压失败，请稍后重试！";
    default:
        return "更新失败，未知错误！";
    }
}

void CAssetsManagerLayer::ReportResult(int code) {
    retain();
    AssetsResultCallback callback = m_resultCallback;
    if (callback) {
        callback(this, code, GetResultMessage(code));
    }
    release();
}
