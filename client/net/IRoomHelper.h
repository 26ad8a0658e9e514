// IRoomHelper: what the room screen and the game engine ask of the room connection.
// Main thread only.
#pragma once

class IRoomHelper {
public:
    virtual void LeaveRoom() = 0;
    // Closes the game view one frame later.
    virtual void CloseGameView() = 0;

protected:
    virtual ~IRoomHelper() = default;
};
