-- Shared helpers of the game scripts: message reading and writing over cxx_ cursors, player
-- details by chair, and a small event log the games keep for their own screens.

GameCommon = GameCommon or {}

-- Reads fields in order; layout is a list of {name, kind[, length]} with kind one of
-- "byte", "word", "int", "int64", "text".
function GameCommon.read(cursor, layout)
    local out = {}
    for _, field in ipairs(layout) do
        local name, kind = field[1], field[2]
        if kind == "byte" then
            out[name], cursor = cxx_ReadByte(cursor)
        elseif kind == "word" then
            out[name], cursor = cxx_ReadWord(cursor)
        elseif kind == "int" then
            out[name], cursor = cxx_ReadInt(cursor)
        elseif kind == "int64" then
            out[name], cursor = cxx_ReadInt64(cursor)
        elseif kind == "text" then
            out[name], cursor = cxx_ReadString(cursor, field[3])
        else
            error("unknown field kind " .. tostring(kind))
        end
    end
    return out, cursor
end

-- Builds a message of size bytes from layout and values; the buffer and its size.
function GameCommon.build(size, layout, values)
    local buffer = cxx_GetBuffer(size)
    local cursor = buffer
    for _, field in ipairs(layout) do
        local name, kind = field[1], field[2]
        local v = values[name] or 0
        if kind == "byte" then
            cursor = cxx_WriteByte(cursor, v)
        elseif kind == "word" then
            cursor = cxx_WriteWord(cursor, v)
        elseif kind == "int" then
            cursor = cxx_WriteInt(cursor, v)
        elseif kind == "int64" then
            cursor = cxx_WriteInt64(cursor, v)
        elseif kind == "text" then
            cursor = cxx_WriteString(cursor, values[name], field[3])
        else
            error("unknown field kind " .. tostring(kind))
        end
    end
    return buffer, size
end

function GameCommon.send(sub, size, layout, values)
    local buffer, n = GameCommon.build(size, layout, values)
    cxx_SendData(sub, buffer, n)
end

-- The player on a chair as the screens show it; nil for an empty chair.
function GameCommon.player(chair)
    if not cxx_IsUserExists(chair) then return nil end
    local name = cxx_GetBuffer(33)
    cxx_GetUserAccounts(chair, name, 32)
    local score = cxx_GetBuffer(8)
    cxx_GetUserScore(chair, score)
    return {
        chair = chair,
        view = cxx_SwitchViewChairID(chair),
        name = cxx_GBK2UTF8(name),
        score = (cxx_ReadInt64(score)),
        face = cxx_GetUserFaceID(chair),
        gender = cxx_GetUserGender(chair),
        member = cxx_GetUserMember(chair),
        status = cxx_GetUserStatus(chair),
        wins = cxx_GetUserWinCount(chair),
        losses = cxx_GetUserLostCount(chair),
        draws = cxx_GetUserDrawCount(chair),
        flees = cxx_GetUserFleeCount(chair),
        experience = cxx_GetUserExperience(chair),
        medal = cxx_GetUserMedal(chair),
    }
end

-- Battery, network and clock for the game's status bar.
function GameCommon.deviceStatus()
    local y, mo, d, h, mi, s = cxx_GetSystemTime()
    return {
        battery = cxx_GetBatteryPercent(),
        wifi = cxx_IsWIFIConnected(),
        wwan = cxx_IsWWANConnected(),
        time = string.format("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s),
    }
end

-- The engine's switches, as the options panel shows them.
function GameCommon.options()
    return {
        effect = cxx_IsAllowEffect(), sound = cxx_IsAllowSound(), lookon = cxx_IsLookonMode(),
        mute = cxx_IsMuteStatus(), fullView = cxx_IsFullGameView(), notifyInOut = cxx_IsNotifyUserInOut(),
        debarChat = cxx_IsDebarDetesChat(), allowLookon = cxx_IsAllowLookon(),
        friendLookon = cxx_IsAllowFriendLookon(), avertCheat = cxx_IsAllowAvertCheatMode(),
        serverType = cxx_GetServerType(),
    }
end

function GameCommon.log(game, line)
    game.events[#game.events + 1] = line
end
