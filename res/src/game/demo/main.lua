-- Demo: a two-step high-card round that the local game server deals. The server opens with a
-- scene, deals a card and a clock; the player calls when the clock runs out; the server ends
-- the round and the game closes. It draws its table over the room: the title, the dealt card
-- and the result.

DemoGame = {}

-- Game messages of main 400.
local SUB_C_CALL = 1         -- the player calls
local SUB_C_PASS = 2         -- the player passes (no payload)
local SUB_S_DEAL = 100       -- a card and the clock
local SUB_S_END = 101        -- the round's result

local CLOCK_CALL = 1
local TIMER_ANIMATION = 1

local SCENE = {{"cellScore", "word"}, {"round", "byte"}}
local DEAL = {{"banker", "word"}, {"cellScore", "int"}, {"pool", "int64"}, {"card", "byte"}}   -- then char[32] title
local CALL = {{"action", "byte"}, {"chair", "word"}, {"amount", "int"}, {"total", "int64"}, {"word", "text", 16}}
local RESULT = {{"scoreChange", "int64"}, {"winner", "byte"}}

local function reset()
    DemoGame.events = {}
    DemoGame.players = {}
    DemoGame.clocks = {}
    DemoGame.chat = {}
    DemoGame.frames = 0
    DemoGame.deal = nil
    DemoGame.result = nil
end
reset()

local function log(line) GameCommon.log(DemoGame, line) end

local FONT = "lanting_hei_gbk.ttf"
local SUITS = {[0] = "diamonds", "clubs", "hearts", "spades"}

-- The table over the running screen: a felt panel with one line of text.
local function makeTable()
    local director = ge.Director:getInstance()
    local size = director:getWinSize()
    local layer = ge.Layer:create()
    local felt = ge.LayerColor:create({r = 20, g = 100, b = 50, a = 230}, size.width * 0.6, size.height * 0.3)
    felt:setPosition(size.width * 0.2, size.height * 0.35)
    layer:addChild(felt)
    local text = ge.Label:createWithTTF("demo", FONT, 28)
    if text then
        text:setPosition(size.width * 0.3, size.height * 0.15)
        text:setTextColor({r = 255, g = 255, b = 255, a = 255})
        felt:addChild(text)
    end
    local running = director:getRunningScene()
    if running then running:addChild(layer, 100) end
    DemoGame.layer, DemoGame.text = layer, text
    return layer
end

local function show(line)
    if DemoGame.text then DemoGame.text:setString(line) end
end

-- A card byte holds the suit in the high nibble and the rank in the low one.
local function cardOf(byte)
    return {suit = cxx_BitRIGHT(byte, 4), rank = cxx_BitAND(byte, 15)}
end

local function seatPlayers()
    for chair = 0, 7 do
        local p = GameCommon.player(chair)
        if p then DemoGame.players[chair] = p end
    end
end

function DemoGame.call()
    local me = cxx_GetMeChairID()
    local deal = DemoGame.deal or {cellScore = 0, pool = 0}
    local amount = deal.cellScore * 2
    GameCommon.send(SUB_C_CALL, 31, CALL, {
        action = cxx_BitOR(cxx_BitLEFT(1, 4), 1), chair = me, amount = amount,
        total = deal.pool + amount, word = "call",
    })
    log("call")
end

function DemoGame.pass()
    cxx_SendEmptyData(SUB_C_PASS)
    log("pass")
end

function DemoGame.openChat() cxx_ShowChatWnd(10) end
function DemoGame.giveGift(chair) cxx_ShowPresentWnd(chair, 11) end
function DemoGame.setEffects(on) cxx_SetAllowEffect(on) cxx_SetAllowSound(on) end

-- [scene functions]

function lua_InitGameScene()
    return makeTable()
end

function lua_StartGameScene() return true end

function lua_ShowGameInfo()
    DemoGame.device = GameCommon.deviceStatus()
    log("info")
end

function lua_EndGameScene()
    cxx_KillTimer(TIMER_ANIMATION)
    cxx_KillGameTimer(CLOCK_CALL)
    if DemoGame.layer then DemoGame.layer:removeFromParent() end
    DemoGame.layer, DemoGame.text = nil, nil
    log("ended")
end

-- [engine callbacks]

function lua_OnInitGameEngine()
    reset()
    DemoGame.options = GameCommon.options()
    log("init")
    return true
end

function lua_OnResetGameEngine()
    log("reset")
    return true
end

function lua_OnEventGameScene(status, lookon, data, size)
    DemoGame.scene = GameCommon.read(data, SCENE)
    DemoGame.scene.status = status
    DemoGame.scene.lookon = lookon
    cxx_SetGameStatus(status)
    seatPlayers()
    local ready = cxx_GetBuffer(1)
    cxx_WriteByte(ready, DemoGame.scene.round)
    cxx_SendUserReady(ready, 1)
    log("scene")
    return true
end

function lua_OnEventGameMessage(sub, data, size)
    if sub == SUB_S_DEAL and size == 47 then
        local deal, titleAt = GameCommon.read(data, DEAL)
        deal.card = cardOf(deal.card)
        deal.title = cxx_GBK2UTF8(titleAt)
        DemoGame.deal = deal
        show(deal.title .. ": " .. deal.card.rank .. " of " .. (SUITS[deal.card.suit] or "?"))
        cxx_SetGameStatus(100)
        seatPlayers()
        cxx_SetGameTimer(cxx_GetMeChairID(), CLOCK_CALL, 1)
        cxx_SetTimer(TIMER_ANIMATION, 100)
        -- Wish the other players luck.
        for chair, p in pairs(DemoGame.players) do
            if chair ~= cxx_GetMeChairID() then
                local text = cxx_GetBuffer(16)
                cxx_WriteString(text, "good luck", 16)
                cxx_SendGameChatData(chair, text, 0)
            end
        end
        log("deal")
        return true
    end
    if sub == SUB_S_END and size == 9 then
        DemoGame.result = GameCommon.read(data, RESULT)
        show(DemoGame.result.winner == cxx_GetMeChairID() and "you win" or "you lose")
        cxx_SetGameStatus(0)
        cxx_KillTimer(TIMER_ANIMATION)
        cxx_InsertSystemString(DemoGame.result.winner == cxx_GetMeChairID() and "you win" or "you lose")
        log("end")
        cxx_CloseGame()
        return true
    end
    log("unknown:" .. sub .. ":" .. size)
    return false
end

function lua_OnEventGameClockInfo(chair, remaining, clockID)
    DemoGame.clocks[#DemoGame.clocks + 1] = remaining
    if clockID == CLOCK_CALL and remaining == 0 and chair == cxx_GetMeChairID() then DemoGame.call() end
    return true
end

function lua_OnEventGameClockKill(chair) return true end

function lua_OnTimer(timerID)
    if timerID == TIMER_ANIMATION then DemoGame.frames = DemoGame.frames + 1 end
    return true
end

function lua_OnEventChatMessage(kind, senderChair, targetChair, text)
    DemoGame.chat[#DemoGame.chat + 1] = {kind = kind, from = senderChair, to = targetChair, text = text}
    return true
end

function lua_OnEventLookonChanged(flag, data, size) return true end
function lua_OnEventPresentMessage(sub, data, size) return false end
function lua_OnEventActiveOption(text, first, second) log("option:" .. tostring(text)) return true end
function lua_OnEventUserScoreSort(rank, count) return true end

local function userEvent(name)
    return function(user, chair, lookon)
        if chair ~= 0xFFFF then DemoGame.players[chair] = GameCommon.player(chair) end
        log(name .. ":" .. chair .. (lookon and ":lookon" or ""))
        return true
    end
end
lua_OnEventUserEnter = userEvent("enter")
lua_OnEventUserLeave = userEvent("leave")
lua_OnEventUserScore = userEvent("score")
lua_OnEventUserStatus = userEvent("status")
lua_OnEventUserMemberOrder = userEvent("member")
