// IRoomScreen: what the room connection needs of the room screen (the room layer implements
// it). The room connection holds a reference on the screen's node while it uses it.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace ge {
class Node;
}
class IClientSocket;
class IRoomHelper;

class IRoomScreen {
public:
    virtual ~IRoomScreen() = default;

    // The screen's own node: run in the room scene and host of the room's overlays.
    virtual ge::Node* GetNode() = 0;
    virtual void LoadMatchDetail(uint16_t kindID, uint16_t serverID, const std::string& text) = 0;
    virtual void SetRoomHelper(IRoomHelper* helper) = 0;
    // The room socket: seat requests and the bank dialog's messages go through it.
    virtual void SetClientSocket(IClientSocket* socket) = 0;
    // kind: 0 system, 1 loudspeaker, 2 chat, 3 whisper; text UTF-8.
    virtual void AddChatMessage(int kind, const std::string& text) = 0;
    virtual void RefreshUserList() = 0;
    virtual void ShowHornMessage(const std::string& text) = 0;
    // A one-button message box whose confirmation leaves the room through the room helper.
    virtual void ShowMessageAndLeave(const std::string& text) = 0;
    virtual void ShowUserInfo(uint32_t userID) = 0;
};
