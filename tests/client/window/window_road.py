#!/usr/bin/env python3
"""The window road: the client played in its X window as a person plays it, against the local
test peers. Everything goes through the X server: pointer clicks and typing (xdotool, the XTest
extension), and after each step a picture of the window as the X server holds it (xwd, not the
engine's own capture) and the peers' records of what the client sent.

  window_road.py PLAZA RESOURCE_ROOT OUT_DIR

Three runs: a visitor who had the account field focused first; a person who types an account
and password, buys in the shop, turns a switch in the settings, binds a mobile number, plays two
rounds in the demo room, chats and reads the room's messages, sends a loudspeaker message, gives
a gift, takes the quick recharge, presses back during a round, leaves the room and closes the
window; and the same person again in the same folder, who finds the account remembered and the
switch as it was left. Pictures go to OUT_DIR/a and OUT_DIR/b (the third run's named c..); the
exit code is 0 when every step passed, 1 naming the step that did not.
"""

import hashlib
import os
import shutil
import signal
import sys
import time

import windowdriver
from windowdriver import StepFailed

# Window pixels of what a person clicks (the window is 1136 x 640 at the default settings).
LOGIN_ACCOUNT = (430, 280)
LOGIN_PASSWORD = (460, 350)
LOGIN_GO = (460, 495)
LOGIN_VISITOR = (835, 322)
LOGIN_TERMS = (595, 587)
# The web page layer's page, above its button strip.
WEB_PAGE = (40, 40, 1096, 520)
LOGIN_EMPTY = (1100, 300)
VISITOR_CLOSE = (945, 165)
SIGN_IN_TODAY = (200, 260)
SIGN_IN_BIND = (686, 518)
SIGN_IN_CLOSE = (1012, 62)
BIND_MOBILE = (615, 215)
BIND_SMS = (520, 424)
BIND_SUBMIT = (567, 538)
BIND_BACK = (55, 42)
BOX_OK = (567, 402)
BOX_YES = (455, 402)
PLAZA_SHOP = (100, 572)
PLAZA_SETTINGS = (1087, 30)
PLAZA_GAME = (155, 330)
SHOP_FIRST = (567, 270)
SHOP_CHECK_BAND = (180, 295, 400, 345)   # the shop's card, under the order check's panel
SETTINGS_SWITCH = (510, 258)
SETTINGS_CLOSE = (935, 110)
SWITCH_AREA = (440, 235, 585, 282)
ACCOUNT_AREA = (285, 255, 580, 305)
ROOM_LIST_DEMO = (560, 220)
ROOM_BACK = (55, 42)
ROOM_HORN = (189, 572)
ROOM_CHAT = (467, 572)
ROOM_OWN_FACE = (165, 33)
ROOM_QUICK_PAY = (677, 32)
ROOM_SIT = (970, 540)
HORN_TEXT = (875, 300)
HORN_SEND = (943, 508)
HORN_CLOSE = (1050, 78)
CHAT_TEXT = (385, 571)
CHAT_SEND = (1006, 571)
CHAT_CLOSE = (1098, 32)
CARD_FIRST_GIFT = (363, 427)
GIFT_GIVE = (706, 474)
GIFT_CLOSE = (899, 111)
CARD_CLOSE = (568, 320)
QUICK_PAY_OK = (455, 402)
GAME_CALL = (785, 320)
DEMO_CALL_CLOCK = 30  # seconds the demo's clock gives a player at a window to call


def brightness(pic, box):
    pixels = pic.region(*box)
    return sum(sum(p) for p in pixels) / (3.0 * max(1, len(pixels)))


def differs(a, b, box, share=0.05):
    """Whether at least share of the box's pixels changed by more than a faint shade."""
    pa, pb = a.region(*box), b.region(*box)
    changed = sum(1 for x, y in zip(pa, pb) if max(abs(x[i] - y[i]) for i in range(3)) > 40)
    return changed >= share * max(1, len(pa))


def many_colours(pic, least=40):
    return len(pic.colours()) >= least


# A modal dialog dims the screen around it: the corners turn darker than the screen under it.
CORNERS = [(0, 600, 40, 640), (1096, 600, 1136, 640), (0, 90, 30, 130)]


def dimmed(under):
    def test(pic):
        return all(brightness(pic, c) < 0.8 * brightness(under, c) for c in CORNERS if brightness(under, c) > 20)
    return test


def not_dimmed(under):
    def test(pic):
        return all(brightness(pic, c) > 0.9 * brightness(under, c) for c in CORNERS)
    return test


def undimmed(box, least=200):
    """Whether the box is as bright as a light screen with nothing over it."""
    return lambda pic: brightness(pic, box) > least


def green_at(point, half=(60, 15)):
    """Whether a green button covers most of the box around point (the dialogs' OK buttons)."""
    x, y = point
    def test(pic):
        pixels = pic.region(x - half[0], y - half[1], x + half[0], y + half[1])
        green = sum(1 for r, g, b in pixels if g > r + 40 and g > b + 40)
        return green >= 0.6 * max(1, len(pixels))
    return test


def felt_shows(pic):
    """The demo game's table: its green felt over the middle of the screen."""
    pixels = pic.region(300, 240, 800, 400)
    felt = sum(1 for r, g, b in pixels if g > r + 40 and g > b + 25)
    return felt >= 0.6 * max(1, len(pixels))


def room_shows(room):
    """The room again: no felt, and its start and bank buttons as they were."""
    return lambda pic: not felt_shows(pic) and not differs(pic, room, (630, 495, 1080, 585), 0.1)


# The room's message list, right of the rows' kind tags.
ROOM_MESSAGES = (110, 409, 518, 548)


def readable_messages(pic):
    """The room's messages as lines a person reads: the dark ink falls in bands one text line
    tall, each wider than tall (a row drawn a character per line is a tall narrow column), and
    there are at least two of them."""
    left, top, right, bottom = ROOM_MESSAGES
    bands, start, ink = [], None, None
    for y in range(top, bottom + 1):
        xs = [x for x in range(left, right) if y < bottom and sum(pic.pixel(x, y)) < 300]
        if len(xs) >= 2:
            if start is None:
                start, ink = y, [min(xs), max(xs)]
            else:
                ink = [min(ink[0], min(xs)), max(ink[1], max(xs))]
        elif start is not None:
            bands.append((y - start, ink[1] - ink[0]))
            start = None
    return len(bands) >= 2 and all(height <= 40 and width > height for height, width in bands)


# Where the login screen's two boxes draw their text, from the left edge.
ACCOUNT_TEXT = (287, 260, 460, 302)
PASSWORD_TEXT = (287, 330, 460, 374)


def dark_ink(box, least):
    """Whether at least least pixels of the box are dark (typed letters, dots or the caret)."""
    return lambda pic: sum(1 for r, g, b in pic.region(*box) if r + g + b < 300) >= least


def caret_column(pic, box):
    """The first column near the box's left edge with a dark upright line, or None."""
    left, top, right, bottom = box
    for x in range(left, left + 16):
        if sum(1 for y in range(top, bottom) if sum(pic.pixel(x, y)) < 300) >= 18:
            return x
    return None


def wait_blinking_caret(c, name, box, seconds=20):
    """An insertion cursor at the start of an empty box: a dark upright line near its left edge
    that comes and goes (a placeholder's strokes stay)."""
    shown = hidden = None
    deadline = windowdriver.bound(seconds)
    while time.monotonic() < deadline and not (shown and hidden):
        pic = c.picture()
        if caret_column(pic, box) is not None:
            shown = shown or pic
        else:
            hidden = hidden or pic
        time.sleep(0.1)
    if not (shown and hidden):
        (shown or hidden).write_png(os.path.join(c.out, name + "-failed.png"))
        raise StepFailed("%s: the window does not show a blinking caret (see %s-failed.png)" % (name, name))
    shown.write_png(os.path.join(c.out, name + ".png"))


HIDDEN_LINE = r"host: the window is hidden; the application goes to the background \((\d+) frames presented\)"
SHOWN_LINE = r"host: the window shows again; the application comes to the foreground \((\d+) frames presented\)"


def changed_from(before, box=(0, 0, 1136, 640), share=0.05):
    return lambda pic: differs(pic, before, box, share)


def settled(client, seconds=15):
    """The picture once two pictures 0.6 s apart agree (animations aside, nothing is changing)."""
    last = client.picture()
    deadline = windowdriver.bound(seconds)
    while time.monotonic() < deadline:
        time.sleep(0.6)
        pic = client.picture()
        if not differs(pic, last, (0, 0, pic.width, pic.height), 0.01) and many_colours(pic):
            return pic
        last = pic
    return None


def stable(client, name, seconds=15):
    """The settled picture, saved as name.png."""
    pic = settled(client, seconds)
    if pic is None:
        raise StepFailed("%s: the window never settled" % name)
    pic.write_png(os.path.join(client.out, name + ".png"))
    return pic


def packet(main, sub, **fields):
    def test(rec):
        if rec.get("main") != main or rec.get("sub") != sub:
            return False
        got = rec.get("fields") or {}
        return all(got.get(k) == v for k, v in fields.items())
    return test


def web(path, **form):
    def test(rec):
        if rec.get("path") != path:
            return False
        got = dict(rec.get("form") or [])
        return all(got.get(k) == v for k, v in form.items())
    return test


class Road:
    def __init__(self, plaza, resources, out):
        self.plaza, self.resources, self.out = plaza, resources, out
        self.step = "start"

    def run(self, name, play, again=None, peer_switches=()):
        """Plays a run in OUT/name. A window run keeps its writable folder from run to run: a run
        starts afresh unless it is played again in the folder of the one before (again: the
        first letter of its pictures' names)."""
        folder = os.path.join(self.out, name)
        if not again:
            shutil.rmtree(os.path.join(folder, "window-writable"), ignore_errors=True)
        # Pictures of an earlier run would read as this one's.
        if os.path.isdir(folder):
            for old in os.listdir(folder):
                if old.endswith(".png") and (not again or old.startswith(again)):
                    os.remove(os.path.join(folder, old))
        server = windowdriver.XServer()
        client = None
        try:
            client = windowdriver.Client(self.plaza, self.resources, folder, server.display,
                                         peer_switches=peer_switches)
            play(client)
        finally:
            if client:
                client.stop()
            server.stop()

    def say(self, step):
        self.step = step
        print("window road: %s" % step, flush=True)

    # -- the login screen ------------------------------------------------------------------
    def login_screen(self, c, name):
        self.say(name)
        c.wait_record(name, "web", "the notice list of the login screen", web("Topic/ListNotice"), seconds=60)
        return stable(c, name)

    def close_sign_in(self, c, name, dialog):
        """Closes the daily sign-in dialog that shows after a logon; the plaza under it."""
        c.click(*SIGN_IN_CLOSE)
        c.wait_picture(name, "the plaza without the sign-in dialog", changed_from(dialog, (130, 140, 1000, 560), 0.3))
        return stable(c, name)

    # -- run a: focus a field, then be a visitor -------------------------------------------
    def visitor(self, c):
        login = self.login_screen(c, "a01-login")
        self.fresh_login = login

        # The terms, longer than the view: the wheel and a drag move them; Escape closes them.
        self.say("a02-terms")
        c.click(*LOGIN_TERMS)
        c.wait_record(self.step, "web", "the terms page", lambda rec: rec.get("path") == "sys/protocol/1")
        c.wait_picture(self.step, "the terms page", changed_from(login, share=0.5), seconds=30)
        terms = stable(c, "a02-terms")
        c.wheel(568, 300, 5)
        wheeled = c.wait_picture("a02-terms-wheeled", "the terms moved by the wheel",
                                 changed_from(terms, WEB_PAGE, 0.1))
        wheeled = stable(c, "a02-terms-wheeled")
        c.drag(568, 450, 150)
        c.wait_picture("a02-terms-dragged", "the terms moved by a drag", changed_from(wheeled, WEB_PAGE, 0.1))
        c.key("Escape")
        c.wait_picture(self.step, "the login screen again", lambda p: not differs(p, login, (0, 90, 1136, 640), 0.05))

        self.say("a02-visitor-after-a-focused-field")
        c.click(*LOGIN_ACCOUNT)
        c.type("x")
        c.key("BackSpace")
        c.click(*LOGIN_EMPTY)
        web_seen = len(c.records("web"))
        c.click(*LOGIN_VISITOR)
        c.wait_record(self.step, "web", "the visitor request (the tap landed on the visitor button)",
                      web("User/Visitor"), after=web_seen)
        if any(r.get("path") == "sys/ValidCode" for r in c.records("web")[web_seen:]):
            raise StepFailed("%s: the tap opened the registration screen" % self.step)
        c.wait_picture("a02-visitor-identity", "the new visitor's identity", dimmed(login))
        c.click(*VISITOR_CLOSE)
        c.wait_record(self.step, "lobby", "the visitor's logon", packet(101, 101))
        c.wait_picture(self.step, "a screen other than the login", changed_from(login, share=0.3), seconds=30)
        sign_in = stable(c, "a03-sign-in")
        self.say("a04-plaza")
        plaza = self.close_sign_in(c, "a04-plaza", sign_in)

        # A window nobody can see draws nothing: unmapped, the client is in the background and
        # presents no frame; mapped again, it shows the plaza at once.
        self.say("a04-hidden-window")
        c.xdotool("windowunmap", "--sync", c.window)
        hidden = c.wait_log(self.step, "that the window is hidden", HIDDEN_LINE)
        time.sleep(1.0)  # room for frames that should not come
        c.xdotool("windowmap", "--sync", c.window)
        shown = c.wait_log(self.step, "that the window shows again", SHOWN_LINE)
        if shown.group(1) != hidden.group(1):
            raise StepFailed("%s: %d frames were presented while the window was hidden"
                             % (self.step, int(shown.group(1)) - int(hidden.group(1))))
        c.xdotool("windowfocus", "--sync", c.window)
        c.wait_picture(self.step, "the plaza again", lambda p: not differs(p, plaza, (0, 0, 1136, 640), 0.05))

        self.say("a05-close-the-window")
        c.close_window()
        code = c.wait_exit()
        if code != 0:
            raise StepFailed("%s: the client ended with %d:\n%s" % (self.step, code, c.log_text()[-2000:]))
        if not os.path.exists(os.path.join(c.out, "window-writable", "cfg.json")):
            raise StepFailed("%s: the settings were not written on the way out" % self.step)

    # -- run b: a person with an account ---------------------------------------------------
    def person(self, c):
        login = self.login_screen(c, "b01-login")

        self.say("b02-type-account-and-password")
        c.click(*LOGIN_ACCOUNT)
        # A slip mended with the arrows: the logon below carries "alice".
        c.type("alce")
        c.key("Left")
        c.key("Left")
        c.type("i")
        # What is typed shows while it is typed, before the edit ends.
        c.wait_picture("b02-typing-the-account", "the account's letters as they are typed",
                       dark_ink(ACCOUNT_TEXT, 150))
        # Tab goes on to the password box, ending the account's edit.
        c.key("Tab")
        after_account = c.wait_picture(self.step, "the typed account in its field",
                                       changed_from(login, (285, 255, 580, 305), 0.02))
        wait_blinking_caret(c, "b02-caret-in-the-password", PASSWORD_TEXT)
        c.type("secret7x")
        c.wait_picture("b02-typing-the-password", "the password's dots as they are typed",
                       dark_ink(PASSWORD_TEXT, 300))
        c.click(*LOGIN_EMPTY)
        # A wrong password: the peers refuse it and the refusal's box closes with Escape.
        self.say("b02-wrong-password")
        c.click(*LOGIN_GO)
        c.wait_record(self.step, "lobby", "the wrong password's logon",
                      packet(101, 101, accounts="alice", password=hashlib.md5(b"secret7x").hexdigest()))
        c.wait_picture("b02-refused", "the refusal with its OK button", green_at(BOX_OK))
        c.key("Escape")
        c.wait_picture(self.step, "the login screen without the refusal", not_dimmed(login))
        # Editing the password box starts it afresh.
        c.click(*LOGIN_PASSWORD)
        c.type("secret7")
        c.click(*LOGIN_EMPTY)
        c.wait_picture(self.step, "the password's dots in its field",
                       changed_from(after_account, (285, 325, 640, 377), 0.02))
        self.say("b03-log-on")
        c.click(*LOGIN_GO)
        c.wait_record(self.step, "lobby", "the typed account's logon",
                      packet(101, 101, accounts="alice", password=hashlib.md5(b"secret7").hexdigest()))
        c.wait_picture(self.step, "a screen other than the login", changed_from(login, share=0.3), seconds=30)
        sign_in = stable(c, "b03-sign-in")

        self.say("b04-sign-in-and-bind-mobile")
        c.click(*SIGN_IN_TODAY)
        c.wait_record(self.step, "lobby", "the sign-in", packet(104, 149))
        before = stable(c, "b04-signed-in")
        c.click(*SIGN_IN_BIND)
        bind = c.wait_picture("b04-bind-mobile", "the mobile binding screen", changed_from(before, share=0.3))
        c.click(*BIND_MOBILE)
        c.type("13912345678")
        c.click(*BIND_SMS)
        c.type("246810")
        c.click(*LOGIN_EMPTY)
        c.click(*BIND_SUBMIT)
        c.wait_record(self.step, "web", "the binding with the typed number",
                      web("User/BangMobile", mobile="13912345678"))
        c.wait_picture("b04-bound", "the binding's answer with its OK button", green_at(BOX_OK))
        c.click(*BOX_OK)
        c.wait_picture(self.step, "the binding screen closed", changed_from(bind, share=0.3))
        plaza = self.close_sign_in(c, "b05-plaza", sign_in)

        self.say("b06-shop-and-purchase")
        c.click(*PLAZA_SHOP)
        c.wait_record(self.step, "web", "the gold price list", web("Pay/GetGiftListStoreId/13"))
        c.wait_picture("b06-shop", "the shop", changed_from(plaza, share=0.3))
        # The shop first checks for unfinished orders under a waiting panel that takes the taps;
        # a person waits for it to go (up to the check's 3 s) before choosing.
        c.wait_picture("b06-shop", "the shop with its order check over", undimmed(SHOP_CHECK_BAND), seconds=20)
        shop = stable(c, "b06-shop")
        c.click(*SHOP_FIRST)
        c.wait_record(self.step, "web", "the receipt check of the purchase", web("Pay/IAPCheck"), seconds=30)
        c.wait_picture("b06-purchased", "the purchase's answer with its OK button", green_at(BOX_OK), seconds=20)
        c.click(*BOX_OK)
        c.wait_picture(self.step, "the shop again", not_dimmed(shop))
        # Escape, the desktop's back key, acts as the screen's back button.
        c.key("Escape")
        plaza = c.wait_picture("b06-plaza", "the plaza again", changed_from(shop, share=0.3))
        plaza = stable(c, "b06-plaza")

        self.say("b07-settings")
        c.click(*PLAZA_SETTINGS)
        dialog_area = (200, 110, 935, 530)
        settings = c.wait_picture("b07-settings", "the settings dialog", changed_from(plaza, dialog_area, 0.3))
        settings = stable(c, "b07-settings")
        c.click(*SETTINGS_SWITCH)
        c.wait_picture("b07-switched", "the music switch turned", changed_from(settings, SWITCH_AREA, 0.1))
        # The switch slides; the next run is compared with where it comes to rest.
        self.switched = stable(c, "b07-switched")
        # Left turned: the next run in this folder finds it so. Escape closes the dialog as its
        # close button does.
        c.key("Escape")
        c.wait_picture(self.step, "the plaza again", lambda p: not differs(p, plaza, dialog_area, 0.05))

        self.say("b08-demo-room")
        c.click(*PLAZA_GAME)
        rooms = c.wait_picture("b08-room-list", "the room list", changed_from(plaza, (340, 140, 780, 470), 0.3),
                               seconds=30)
        rooms = stable(c, "b08-room-list")
        game_seen = len(c.records("game"))
        c.click(*ROOM_LIST_DEMO)
        c.wait_record(self.step, "game", "the room logon", packet(201, 102), after=game_seen)
        room = c.wait_picture("b08-room", "the demo room", changed_from(rooms, share=0.3), seconds=20)
        room = stable(c, "b08-room")
        self.room = room

        self.say("b09-loudspeaker")
        self.dialog_with_text(c, ROOM_HORN, HORN_TEXT, HORN_SEND, HORN_CLOSE, "Hello 大家好", (402, 554), room)
        self.say("b10-chat")
        self.dialog_with_text(c, ROOM_CHAT, CHAT_TEXT, CHAT_SEND, CHAT_CLOSE, "hi 你好", (202, 120), room)
        c.wait_picture("b10-chat-read", "the room's messages in lines", readable_messages)

        self.say("b11-gift")
        c.click(*ROOM_OWN_FACE)
        card = c.wait_picture("b11-player-card", "the player card", changed_from(room, (300, 150, 840, 490), 0.3))
        card = stable(c, "b11-player-card")
        c.click(*CARD_FIRST_GIFT)
        gift = c.wait_picture("b11-gift", "the gift dialog", changed_from(card, (240, 110, 900, 525), 0.3))
        gift = stable(c, "b11-gift")
        game_seen = len(c.records("game"))
        c.click(*GIFT_GIVE)
        c.wait_record(self.step, "game", "the gift", packet(402, 501), after=game_seen)
        self.back_to_room(c, room, [GIFT_CLOSE, CARD_CLOSE])

        self.say("b12-quick-recharge")
        c.click(*ROOM_QUICK_PAY)
        # First the check for unfinished orders, then the offer with its two buttons.
        offer = c.wait_picture("b12-quick-recharge", "the quick recharge offer's OK button", green_at(QUICK_PAY_OK),
                               seconds=20)
        web_seen = len(c.records("web"))
        c.click(*QUICK_PAY_OK)
        c.wait_record(self.step, "web", "the quick recharge's receipt check", web("Pay/IAPCheck"), after=web_seen,
                      seconds=30)
        c.wait_picture("b12-purchased", "the purchase's answer with its OK button", green_at(BOX_OK), seconds=20)
        self.back_to_room(c, room, [BOX_OK])

        for n in (1, 2):
            self.say("b13-round-%d" % n)
            self.round(c, room, "b13-round-%d" % n)

        self.say("b14-back-during-a-round")
        room = stable(c, "b14-room-before")
        sat = len(c.records("game"))
        c.click(*ROOM_SIT)
        c.wait_record(self.step, "game", "the start of a game", start_of_game, after=sat)
        ready = c.wait_record(self.step, "game", "the player's ready", packet(401, 2), after=sat)
        table = c.wait_picture("b14-game", "the game's table", felt_shows, seconds=20)
        game_seen = len(c.records("game"))
        c.key("Escape")
        # The back key in a game is the game's: the table plays (the peers mark it so), so the
        # client asks whether to leave; yes, and the player stands up, back in the room,
        # without having called.
        c.wait_picture("b14-asked", "the question whether to leave the playing table", dimmed(table), seconds=20)
        c.click(*BOX_YES)
        c.wait_picture("b14-room", "the room after back", room_shows(room), seconds=20)
        c.wait_record(self.step, "game", "the stand-up", packet(202, 103), after=game_seen)
        # The game's clock calls for the player DEMO_CALL_CLOCK seconds after the deal, long
        # after the question shows; a call before it is the back key's.
        if any(packet(400, 1)(r) and r["time"] - ready["time"] < DEMO_CALL_CLOCK - 1
               for r in c.records("game")[game_seen:]):
            raise StepFailed("%s: back called for the player instead of leaving the game" % self.step)

        self.say("b15-leave-the-room")
        c.click(*ROOM_BACK)
        c.wait_picture("b15-room-list", "the room list", lambda p: not differs(p, rooms, (340, 140, 780, 470), 0.1))

        self.say("b16-close-the-window")
        c.close_window()
        code = c.wait_exit()
        if code != 0:
            raise StepFailed("%s: the client ended with %d:\n%s" % (self.step, code, c.log_text()[-2000:]))

    # -- run c: the person again, in the same folder ------------------------------------------
    def returning(self, c):
        """The account and the switch the last run left are there: the login screen shows the
        remembered account, and the settings the turned switch."""
        login = self.login_screen(c, "c01-login")
        fresh = self.fresh_login
        if not differs(login, fresh, ACCOUNT_AREA, 0.02):
            raise StepFailed("%s: the login screen shows no remembered account" % self.step)
        self.say("c02-log-on")
        c.click(*LOGIN_PASSWORD)
        c.type("secret7")
        c.click(*LOGIN_EMPTY)
        c.click(*LOGIN_GO)
        c.wait_record(self.step, "lobby", "the remembered account's logon",
                      packet(101, 101, accounts="alice", password=hashlib.md5(b"secret7").hexdigest()))
        c.wait_picture(self.step, "a screen other than the login", changed_from(login, share=0.3), seconds=30)
        plaza = self.close_sign_in(c, "c02-plaza", stable(c, "c02-sign-in"))
        self.say("c03-settings")
        c.click(*PLAZA_SETTINGS)
        c.wait_picture(self.step, "the settings dialog", changed_from(plaza, (200, 110, 935, 530), 0.3))
        settings = stable(c, "c03-settings")
        if differs(settings, self.switched, SWITCH_AREA, 0.1):
            raise StepFailed("%s: the music switch is not as the last run left it" % self.step)
        c.click(*SETTINGS_CLOSE)
        c.close_window()
        code = c.wait_exit()
        if code != 0:
            raise StepFailed("%s: the client ended with %d:\n%s" % (self.step, code, c.log_text()[-2000:]))

    def dialog_with_text(self, c, opener, field, send, close, text, command, room):
        c.click(*opener)
        dialog = c.wait_picture(self.step, "its dialog", changed_from(room, share=0.2))
        dialog = stable(c, self.step)
        c.click(*field)
        c.type(text)
        c.click(*send)
        c.wait_record(self.step, "game", "the typed line", packet(command[0], command[1], text=text))
        self.back_to_room(c, room, [close])

    def back_to_room(self, c, room, closers):
        """Taps the close buttons of what covers the room, in turn, until the room shows again."""
        for closer in list(closers) + [None]:
            # Once the window has settled it shows the room or what covers it.
            pic = settled(c) or c.picture()
            if not differs(pic, room, (600, 480, 1136, 640), 0.2) and not differs(pic, room, (0, 90, 620, 300), 0.2):
                return
            if closer:
                c.click(*closer)
        c.picture(self.step + "-failed")
        raise StepFailed("%s: the room does not show again (see %s-failed.png)" % (self.step, self.step))

    def round(self, c, room, name):
        room = stable(c, name + "-room-before")
        game_seen = len(c.records("game"))
        c.click(*ROOM_SIT)
        c.wait_record(name, "game", "the start of a game", start_of_game, after=game_seen)
        c.wait_picture(name + "-table", "the game's table", felt_shows, seconds=20)
        c.click(*GAME_CALL)
        c.wait_record(name, "game", "the call", packet(400, 1), after=game_seen)
        # The server ends the round; the result shows on the table, then the game closes.
        c.wait_picture(name + "-room", "the room after the round", room_shows(room), seconds=30)


def start_of_game(rec):
    return (rec.get("main"), rec.get("sub")) in ((202, 101), (401, 1))


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    plaza, resources, out = (os.path.abspath(a) for a in argv[1:])
    # Stopped from outside (a test timeout): the client, its peers and the X server go too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    road = Road(plaza, resources, out)
    try:
        # Run b's peers hold alice's password and mark a round's table playing.
        switches = ("--peer-password", "alice:secret7", "--peer-table-playing")
        road.run("a", road.visitor)
        road.run("b", road.person, peer_switches=switches)
        road.run("b", road.returning, again="c", peer_switches=switches)
    except StepFailed as failure:
        print("window road: step %s failed: %s" % (road.step, failure), file=sys.stderr)
        return 1
    print("window road: every step passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
