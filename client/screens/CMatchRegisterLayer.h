// CMatchRegisterLayer: the match registration dialog. A least form so far (CStandInScreen): the
// room connection opens it when a match room says the player has not signed up; the dialog's
// own work completes it. Main thread only.
#pragma once

#include <string>

#include "client/screens/CStandInScreen.h"

class CRoomSocketSink;

class CMatchRegisterLayer : public CStandInScreen<CMatchRegisterLayer> {
public:
    void SetRoomSink(CRoomSocketSink* sink) { m_roomSink = sink; }
    // The match the dialog is about: kind, server and its start time text.
    void SetMatch(int kindID, int serverID, const std::string& startTime) {
        m_kindID = kindID;
        m_serverID = serverID;
        m_startTime = startTime;
    }
    CRoomSocketSink* GetRoomSink() const { return m_roomSink; }
    int GetKindID() const { return m_kindID; }
    int GetServerID() const { return m_serverID; }
    const std::string& GetStartTime() const { return m_startTime; }

private:
    CRoomSocketSink* m_roomSink = nullptr;   // the plaza's; not owned
    int m_kindID = 0;
    int m_serverID = 0;
    std::string m_startTime;
};
