-- Demo: a two-step high-card round that the local game server deals. The server opens with a
-- scene, deals a card and a clock; the player calls with the call button, or by itself when the
-- clock runs out; the server ends the round and the game closes, back to the room. The game
-- runs in a scene of its own, pushed over the room's: the felt, the dealt card as a sprite that
-- slides into place, a label with the deal and then the result, and the call button. The felt
-- keeps its touches; the back key leaves the game (asking first while the table plays). At a
-- table of two players the other's call comes as it sent it: a gold chip on the felt shows it.

DemoGame = {}

-- Game messages of main 400.
local SUB_C_CALL = 1         -- the player calls
local SUB_C_PASS = 2         -- the player passes (no payload)
local SUB_S_DEAL = 100       -- a card and the clock
local SUB_S_END = 101        -- the round's result

local CLOCK_CALL = 1
local TIMER_ANIMATION = 1
local TIMER_CLOSE = 2
local CALL_CLOCK_SECONDS = 3   -- the clock calls for a player who does not press the button
                               -- (a scene of four bytes gives its own seconds in the last)
local CLOSE_AFTER = 1500     -- ms the result stays on the table before the game closes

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
    DemoGame.called = false
    DemoGame.callSeconds = CALL_CLOCK_SECONDS
end
reset()

local function log(line) GameCommon.log(DemoGame, line) end

local FONT = "lanting_hei_gbk.ttf"
local SUITS = {[0] = "diamonds", "clubs", "hearts", "spades"}

local WHITE = {r = 255, g = 255, b = 255, a = 255}
local CARD_SIZE = {width = 90, height = 126}
local CARD_SLIDE = 0.3   -- seconds the dealt card takes from the deck to its place

-- A label in the lobby's font; a system-font label when that font does not load, so that the
-- table still shows its text.
local function makeLabel(text, size)
    local label = ge.Label:createWithTTF(text, FONT, size)
    if not label then
        release_print("demo: the font " .. FONT .. " did not load; a system-font label instead")
        log("font fallback")
        label = ge.Label:createWithSystemFont(text, "", size)
    end
    if label then label:setTextColor(WHITE) end
    return label
end

-- The game's scene: the felt with the deck, a line of text and the call button.
local function makeTable()
    local director = ge.Director:getInstance()
    local size = director:getWinSize()
    local scene = ge.Scene:create()
    local layer = ge.Layer:create()
    scene:addChild(layer)
    -- The room behind the table, so the scene covers the whole screen.
    layer:addChild(ge.LayerColor:create({r = 40, g = 28, b = 20, a = 255}, size.width, size.height))
    local felt = ge.LayerColor:create({r = 20, g = 100, b = 50, a = 230}, size.width * 0.6, size.height * 0.4)
    felt:setName("demo-felt")
    felt:setPosition(size.width * 0.2, size.height * 0.3)
    layer:addChild(felt)
    local feltSize = felt:getContentSize()
    local text = makeLabel("demo", 28)
    if text then
        text:setName("demo-text")
        text:setPosition(feltSize.width * 0.5, feltSize.height * 0.12)
        felt:addChild(text)
    end
    local caption = makeLabel("call", 30)
    if caption then
        local button = ge.MenuItemLabel:create(caption)
        button:setName("demo-call")
        button:registerScriptTapHandler(function() DemoGame.call() end)
        button:setVisible(false)
        local menu = ge.Menu:create(button)
        menu:setPosition(feltSize.width * 0.82, feltSize.height * 0.5)
        felt:addChild(menu)
        DemoGame.callButton = button
    end
    -- A touch on the felt is the table's: nothing under it hears it.
    layer:registerScriptTouchHandler(function(phase, x, y)
        if phase ~= "began" then return true end
        local fx, fy = felt:getPosition()
        local onFelt = x >= fx and x <= fx + feltSize.width and y >= fy and y <= fy + feltSize.height
        if onFelt then DemoGame.feltTouches = (DemoGame.feltTouches or 0) + 1 end
        return onFelt
    end, false, 0, true)
    layer:setTouchEnabled(true)
    layer:registerScriptKeypadHandler(function(key)
        if key == "backClicked" then DemoGame.back() end
    end)
    layer:setKeyboardEnabled(true)
    DemoGame.scene, DemoGame.layer, DemoGame.felt, DemoGame.text = scene, layer, felt, text
    return scene
end

-- The dealt card: a white sprite with its rank and suit, sliding from the deck at the felt's
-- left edge to the middle.
local function dealCard(card)
    local felt = DemoGame.felt
    if not felt then return end
    local feltSize = felt:getContentSize()
    local sprite = ge.Sprite:create()
    sprite:setName("demo-card")
    sprite:setTextureRect({x = 0, y = 0, width = CARD_SIZE.width, height = CARD_SIZE.height})
    sprite:setColor({r = 250, g = 246, b = 232})
    sprite:setPosition(CARD_SIZE.width * 0.6, feltSize.height * 0.55)
    local face = makeLabel(card.rank .. "\n" .. (SUITS[card.suit] or "?"), 20)
    if face then
        face:setTextColor(card.suit % 2 == 0 and {r = 200, g = 30, b = 30, a = 255} or {r = 20, g = 20, b = 20, a = 255})
        face:setPosition(CARD_SIZE.width / 2, CARD_SIZE.height / 2)
        sprite:addChild(face)
    end
    felt:addChild(sprite)
    DemoGame.card = sprite
    DemoGame.cardTarget = {x = feltSize.width * 0.5, y = feltSize.height * 0.55}
    sprite:runAction(ge.MoveTo:create(CARD_SLIDE, DemoGame.cardTarget))
end

-- True once the dealt card has reached its place.
function DemoGame.cardInPlace()
    local card, at = DemoGame.card, DemoGame.cardTarget
    if not card or not at then return false end
    local x, y = card:getPosition()
    return math.abs(x - at.x) < 0.5 and math.abs(y - at.y) < 0.5
end

-- The other player's call: a gold chip at the felt's upper left.
local function showOtherCall(chair)
    local felt = DemoGame.felt
    if not felt or felt:getChildByName("demo-other-call") then return end
    local chip = ge.LayerColor:create({r = 240, g = 190, b = 40, a = 255}, 70, 70)
    chip:setName("demo-other-call")
    chip:setPosition(20, felt:getContentSize().height - 90)
    felt:addChild(chip)
    local label = makeLabel(tostring(chair), 24)
    if label then
        label:setPosition(35, 35)
        chip:addChild(label)
    end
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
    -- One call per deal, by the button or by the clock, whichever comes first.
    if DemoGame.called or not DemoGame.deal then return end
    DemoGame.called = true
    if DemoGame.callButton then DemoGame.callButton:setVisible(false) end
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

-- The back key leaves the game for the room; while the table plays the client asks first.
function DemoGame.back()
    log("back")
    cxx_CloseGame()
end

function lua_InitGameScene()
    return makeTable()
end

function lua_StartGameScene()
    if not DemoGame.scene then return false end
    ge.Director:getInstance():pushScene(DemoGame.scene)
    return true
end

function lua_ShowGameInfo()
    DemoGame.device = GameCommon.deviceStatus()
    log("info")
end

function lua_EndGameScene()
    cxx_KillTimer(TIMER_ANIMATION)
    cxx_KillTimer(TIMER_CLOSE)
    cxx_KillGameTimer(CLOCK_CALL)
    -- The client pops the scene; the table only lets go of it.
    DemoGame.scene, DemoGame.layer, DemoGame.felt, DemoGame.text = nil, nil, nil, nil
    DemoGame.card, DemoGame.callButton = nil, nil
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
    local after
    DemoGame.scene, after = GameCommon.read(data, SCENE)
    if size >= 4 then DemoGame.callSeconds = cxx_ReadByte(after) end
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
        DemoGame.called = false
        show(deal.title .. ": " .. deal.card.rank .. " of " .. (SUITS[deal.card.suit] or "?"))
        dealCard(deal.card)
        if DemoGame.callButton then DemoGame.callButton:setVisible(true) end
        cxx_SetGameStatus(100)
        seatPlayers()
        cxx_SetGameTimer(cxx_GetMeChairID(), CLOCK_CALL, DemoGame.callSeconds)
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
        -- The result stays on the table a moment before the game closes.
        cxx_SetTimer(TIMER_CLOSE, CLOSE_AFTER)
        return true
    end
    if sub == SUB_C_CALL and size == 31 then
        local call = GameCommon.read(data, CALL)
        if call.chair ~= cxx_GetMeChairID() then
            showOtherCall(call.chair)
            release_print("demo: chair " .. call.chair .. " called")
            log("other call:" .. call.chair)
            return true
        end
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
    if timerID == TIMER_CLOSE then
        cxx_KillTimer(TIMER_CLOSE)
        cxx_CloseGame()
    end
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
