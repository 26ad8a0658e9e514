#!/usr/bin/env bash
# Starts the local test peers (tools/sim) and runs the client against them:
#   tools/run-road.sh PLAZA RESOURCE_ROOT OUT_DIR [client options...]
# Without options the client plays its main road headless and saves a screenshot of each screen
# in OUT_DIR, and what it sent is checked against the peers' records (tools/check-road-wire.py);
# the exit code is the client's, or 1 when that check fails. --window opens a real window instead.
# PLAZA_GAME_FOLDER (default demo) is the script folder of the lobby's game kind; PLAZA_GAME_DIR, a
# folder of that game's files, which the update server publishes as the game's newer version.
# With PLAZA_PLAY_GAME set the client plays the game road (tools/play-game.sh) instead; with
# PLAZA_PLAYERS=2 as well, a second client plays it beside the first, at the same table.
# The peers' switches, taken here and not passed to the client (tools/sim/README.md):
# --peer-password NAME:PASSWORD, --peer-match-signup, --peer-table-playing, --peer-game-script FILE.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 PLAZA RESOURCE_ROOT OUT_DIR [client options...]" >&2; exit 2; }
plaza=$1 resources=$2 out=$3
shift 3
top=$(cd "$(dirname "$0")/.." && pwd)
game=${PLAZA_GAME_FOLDER:-demo}
players=${PLAZA_PLAYERS:-1}
python=$(command -v /usr/bin/python3 || command -v python3)
mkdir -p "$out"
out=$(cd "$out" && pwd)
resources=$(cd "$resources" && pwd)

# A window run is played by a person, not by the road: the peers' answers are the same each
# time (no refusal scripted for the road's first try) and they live until the client exits. The
# game road meets no refusal either.
# The peers' switches (tools/sim/README.md) are taken here; the rest go to the client.
window=0 peer_passwords="" match_signup=0 table_playing=0 peer_game_script=""
client_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --peer-password)
      [ $# -ge 2 ] && [[ "$2" == *:* ]] || { echo "run-road: --peer-password takes NAME:PASSWORD" >&2; exit 2; }
      peer_passwords+="$2"$'\n'; shift 2 ;;
    --peer-match-signup) match_signup=1; shift ;;
    --peer-table-playing) table_playing=1; shift ;;
    --peer-game-script)
      [ $# -ge 2 ] && [ -f "$2" ] || { echo "run-road: --peer-game-script takes a file" >&2; exit 2; }
      peer_game_script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    *) [ "$1" = --window ] && window=1; client_args+=("$1"); shift ;;
  esac
done
set -- ${client_args[@]+"${client_args[@]}"}
scripted=1
[ "$window" -eq 0 ] && [ -z "${PLAZA_PLAY_GAME:-}" ] || scripted=0
# The stand-in store sells the products of the shop's price lists and signs its receipts with
# the key the web service checks them with; its unfinished purchases are kept in a fresh
# documents folder. The sharing kit is registered with keys of the road's own.
cat > "$out/store-catalogue.json" <<'JSON'
[{"productId": "gold.60k", "title": "6万金币", "description": "60000 coins", "price": "6.00"},
 {"productId": "gold.300k", "title": "30万金币", "description": "300000 coins", "price": "30.00"},
 {"productId": "vip.30", "title": "30天会员", "description": "30 days", "price": "30.00"},
 {"productId": "vip.90", "title": "90天会员", "description": "90 days", "price": "88.00"}]
JSON
export GE_HOST_STORE_CATALOGUE="$out/store-catalogue.json"
export GE_HOST_STORE_RECEIPT_KEY=road-receipt-key
export GE_HOST_SHARE_APP_KEY=0123456789ab
export GE_HOST_WECHAT_APP_ID=wx00112233445566ff
export GE_HOST_WECHAT_APP_SECRET=0123456789abcdef0123456789abcdef
rm -rf "$out/documents" && mkdir -p "$out/documents"
export GE_HOST_DOCUMENTS_DIR="$out/documents"

# The peers stop by themselves when this script goes away; the trap stops them sooner.
ports_file=$out/peers.json
rm -f "$ports_file" "$out"/[0-9][0-9]-*.png "$out"/*.jsonl
# Hot update on: the client's own tree is up to date, the game has a newer version on the
# update server (its icon, and PLAZA_GAME_DIR's files), published from a folder of its files.
update_root=$out/update-root
rm -rf "$update_root" && mkdir -p "$update_root/game/$game"
[ -z "${PLAZA_GAME_DIR:-}" ] || cp -R "$PLAZA_GAME_DIR/." "$update_root/game/$game/"
# The game's own icon names it, as the plaza's common icon does once the name is written over it.
if [ ! -e "$update_root/game/$game/icon.png" ]; then
  kind_name=$([ "$game" = demo ] && echo "演示游戏" || echo "$game")
  "$python" "$top/tools/gen_lobby_art.py" --game-icon "$update_root/game/$game/icon.png" "$kind_name" ||
    cp "$resources/platform/imgs/plaza/icon.png" "$update_root/game/$game/icon.png"
fi
# In-app purchase on; the shop's price lists name the store's products (in a window the quick
# recharge's package too, which a person buys there).
quick_pay=""
[ "$window" -eq 0 ] || quick_pay='"Pay/IAPQuickPay": {"merge": {"giftid": "gold.60k", "giftmoney": 6, "amount": 60000}},'
# In a window the terms link opens a page longer than the view, which a person scrolls.
terms_page=""
[ "$window" -eq 0 ] || terms_page=$("$python" - <<'PY'
import json
rules = "".join(
    "<h3 style='margin:0;padding:24px;background:hsl(%d,70%%,60%%)'>第%d条</h3>"
    "<p style='margin:0;padding:12px 24px;font-size:22px;line-height:34px'>%s</p>"
    % (i * 47 % 360, i, "本条说明使用本平台的规则与对您个人信息的保护。" * 5) for i in range(1, 31))
page = ("<html><head><meta charset='utf-8'></head><body style='margin:0'>"
        "<h2 style='padding:24px'>使用条款和隐私政策</h2>%s</body></html>" % rules)
print('"sys/protocol/1": %s,' % json.dumps({"text": page, "encoding": "utf-8", "contentType": "text/html; charset=utf-8"},
                                            ensure_ascii=False))
PY
)
cat > "$out/web-script.json" <<JSON
{"routes": {
  $quick_pay
  $terms_page
  "appoptions": {"merge": {"hv": 1, "iap": 1}},
  "Pay/GetGiftListStoreId/13": {"itemMerge": [
    {"index": 0, "set": {"giftid": "gold.60k", "giftname": "6万金币", "amount": 60000, "giftmoney": 6}},
    {"index": 1, "set": {"giftid": "gold.300k", "giftname": "30万金币", "amount": 300000, "giftmoney": 30}}]},
  "Pay/GetGiftListStoreId/12": {"itemMerge": [
    {"index": 0, "set": {"giftid": "vip.30", "giftname": "30天会员", "amount": 30, "giftmoney": 30, "moneyorder": 1}},
    {"index": 1, "set": {"giftid": "vip.90", "giftname": "90天会员", "amount": 90, "giftmoney": 88, "moneyorder": 2}}]}
}}
JSON
# The lobby: the visitor's bank password (the road changes it), a match room beside the demo
# room, and the first logon (the freshly registered account's) refused on the road.
PEER_PASSWORDS="$peer_passwords" "$python" - "$out/lobby-script.json" "$game" "$scripted" "$players" <<'PY'
import hashlib, json, os, sys
bank = hashlib.md5(b"bank1234").hexdigest()
lobby = {
    "kinds": [{"kind_id": 1, "type_id": 1, "name": "演示游戏" if sys.argv[2] == "demo" else sys.argv[2],
               "folder": sys.argv[2], "flags": 4}],
    "user": {"bank_password": bank},
    "bankPassword": bank,
    "failText": "新帐号正在开通，请稍后登录！",
    "servers": [{"server_id": 1, "kind_id": 1, "name": "演示房间", "port": 0, "sort": 1},
                {"server_id": 2, "kind_id": 1, "name": "每日比赛", "port": 0, "sort": 2, "server_type": 4}],
    "passwords": {name: hashlib.md5(password.encode("utf-8")).hexdigest()
                  for name, _, password in (line.partition(":") for line in os.environ["PEER_PASSWORDS"].splitlines())
                  if name},
}
# Two players: each visitor its own user.
lobby["userPerAccount"] = sys.argv[4] != "1"
rules = [{"when": "101/101", "steps": [{"flow": "lobbyLogon", "args": {"logon": "fail"}}], "times": 1}]
if sys.argv[3] == "0":
    # No scripted refusal: a refusal is a wrong password's.
    rules = []
    lobby["failText"] = "帐号或密码错误"
json.dump({"world": {"lobby": lobby}, "on": rules}, open(sys.argv[1], "w"), indent=1, ensure_ascii=False)
PY
cat > "$out/update-script.json" <<JSON
{"trees": {"client": {"version": "1.0.0"}, "game/$game": {"version": "1.0.1", "dir": "game/$game"}}}
JSON
# The room of the demo game: two more players (one waiting at table 0), gifts and the
# loudspeaker offer; a seat at table 0 starts one round: the scene, the deal, and the result
# when the player calls. On the road the first room logon (the match room's) is refused for
# want of a sign-up; in a window and on the game road every logon is accepted and every call ends
# its round.
# Deposits and withdrawals are answered with the own score record.
"$python" - "$out/game-script.json" "$scripted" "$match_signup" "$table_playing" "$peer_game_script" "$players" "$window" <<'PY'
import json, struct, sys
def le(fmt, *values): return struct.pack("<" + fmt, *values).hex()
deal = le("HiqB", 1, 50, 5000000000, 0x2C) + b"round one".ljust(32, b"\0").hex()
room = {
    "users": [
        {"user_id": 7, "game_id": 500007, "accounts": "other", "gender": 2, "score": 777, "win": 5,
         "table_id": 0, "chair_id": 0, "status": 2, "member_order": 2, "charm": 30, "level": 12},
        {"user_id": 8, "game_id": 500008, "accounts": "third", "score": 300, "win": 1, "lost": 3},
    ],
    "gifts": [{"gift_id": g, "price": 100 * (g + 1), "charm": g + 1, "discount": 80} for g in (0, 2, 5, 8)],
    "props": [{"prop_id": 4, "count": 10, "price": 5000, "discount": 80}],
    "propCounts": [0, 0, 0, 0, 3],
    "self": {"accounts": "player", "gold": 10000, "score": 10000, "score2": 50000},
    "gameStatus": 1,
    "scene": le("HB", 100, 3),
    "afterScene": [
        {"msg": "userStatus", "args": {"user_id": 1001, "table_id": 0, "chair_id": 1, "status": 5}},
        {"msg": "userStatus", "args": {"user_id": 7, "table_id": 0, "chair_id": 0, "status": 5}},
        {"send": "400/100", "hex": deal},
    ],
}
def score(carried, bank):
    # The coins carried are the gold the plaza shows too, as on a real server.
    return {"msg": "userScore", "args": {"user_id": 1001, "score": carried, "gold": carried, "score2": bank}}
rules = [
    {"when": "400/1", "steps": [{"send": "400/101", "hex": le("qB", -100, 0)}], "times": 1},
    {"when": "201/102", "steps": [{"msg": "matchSignUp", "args": {"text": "2026-12-20 20:00:00"}}], "times": 1},
    {"when": "403/450", "steps": [score(8000, 52000)], "times": 1},
    {"when": "403/451", "steps": [score(8500, 51500)], "times": 1},
]
if sys.argv[6] != "1":
    # A table of two real players: no stand-in seated there, and the server itself marks them
    # playing when both are ready.
    room["users"] = [u for u in room["users"] if u.get("table_id", 0xFFFF) == 0xFFFF]
    room.update(tablePlayers=int(sys.argv[6]), chairs=int(sys.argv[6]))
    room["afterScene"] = [step for step in room["afterScene"] if step.get("msg") != "userStatus"]
own_rules = []
if sys.argv[5]:
    # A game's own protocol: its room settings (scene, afterScene, ...) over these, its rules
    # ahead of them, each as written ("times" kept, so answers come in turn).
    try:
        own = json.load(open(sys.argv[5], encoding="utf-8"))
        own_room = own.get("world", {}).get("room", {})
        own_rules = own.get("on", [])
        if not isinstance(own_room, dict) or not isinstance(own_rules, list) or \
                not all(isinstance(r, dict) and isinstance(r.get("when"), str) for r in own_rules):
            raise ValueError("world.room must be an object and on a list of rules with a \"when\"")
    except (OSError, ValueError, AttributeError) as e:
        sys.exit("run-road: --peer-game-script %s: %s" % (sys.argv[5], e))
    room.update(own_room)
if sys.argv[4] == "1":
    # The table plays from the deal to the result.
    room["afterScene"].append({"msg": "tableOne", "args": {"table_id": 0, "playing": 1}})
    rules[0]["steps"].append({"msg": "tableOne", "args": {"table_id": 0, "playing": 0}})
if sys.argv[7] == "1" and not sys.argv[5]:
    # A person at a window: the demo's call clock (the scene's fourth byte) gives 30 s to call.
    room["scene"] = le("HBB", 100, 3, 30)
signup = [r for r in rules if r["when"] == "201/102"]
if sys.argv[2] == "0":
    rules = [dict(r, times=None) for r in rules if r["when"] != "201/102"]
if sys.argv[5]:
    # A game's own rules answer its messages: the demo's (its call and result) are off.
    rules = [r for r in rules if not r["when"].startswith("400/")]
rules = own_rules + rules
json.dump({"world": {"room": room}, "on": rules}, open(sys.argv[1], "w"), indent=1)
if sys.argv[3] == "1":
    # The match room on a server of its own, which asks for the sign-up at every entry.
    json.dump({"world": {"room": room}, "on": [dict(r, times=None) for r in signup]},
              open(sys.argv[1].replace("game-script", "match-game-script"), "w"), indent=1)
PY
match_script=()
[ "$match_signup" -eq 0 ] || match_script=(--match-game-script "$out/match-game-script.json")
lifetime=900
[ "$window" -eq 0 ] || lifetime=0
"$python" "$top/tools/sim/run_peers.py" --lifetime "$lifetime" --out "$ports_file" --update-root "$update_root" \
  --web-script "$out/web-script.json" --update-script "$out/update-script.json" \
  --game-script "$out/game-script.json" --lobby-script "$out/lobby-script.json" ${match_script[@]+"${match_script[@]}"} \
  --record-dir "$out" > "$out/peers.log" 2>&1 &
peers_pid=$!
trap 'kill "$peers_pid" 2>/dev/null || true; wait "$peers_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
  [ -s "$ports_file" ] && break
  kill -0 "$peers_pid" 2>/dev/null || { cat "$out/peers.log" >&2; echo "run-road: the test peers did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$ports_file" ] || { echo "run-road: the test peers did not report their ports" >&2; exit 1; }

# The protocol setting with the peers' addresses in place of the packaged ones.
"$python" - "$ports_file" "$top/res/platform/protocol.json" "$out/protocol.json" <<'PY'
import json, sys
ports = json.load(open(sys.argv[1]))
settings = json.load(open(sys.argv[2]))
settings["lobby"] = {"host": "127.0.0.1", "port": ports["lobby"]}
settings["web"] = {"baseUrl": "http://127.0.0.1:%d/" % ports["web"]}
json.dump(settings, open(sys.argv[3], "w"), indent=1)
PY
echo "run-road: peers $(cat "$ports_file")"

# The headless road starts from a fresh writable folder each run: no remembered accounts or
# settings of an earlier one. A window run keeps its own, OUT/window-writable, from run to run
# as an installed client keeps its storage (delete it to start afresh); the game road does not. Either holds the local
# manifests the hot updates start from: the client's (the version the server has) and the demo
# game's (one older), as an installed client has them; a kept folder keeps their versions and
# only takes this run's peer addresses.
if [ "$window" -eq 1 ] && [ -z "${PLAZA_PLAY_GAME:-}" ]; then
  writable="$out/window-writable"
  mkdir -p "$writable"
else
  writable="$out/writable"
  rm -rf "$writable" && mkdir -p "$writable"
fi
# The second player: a client of its own beside the first, as on a second phone.
second_out=$out/player-2 second_writable=$out/writable-2
if [ "$players" -gt 1 ]; then
  rm -rf "$second_out" "$second_writable" "$out/game-2.png" && mkdir -p "$second_out/documents" "$second_writable"
fi
for update in "$writable/update" $([ "$players" -gt 1 ] && echo "$second_writable/update"); do
"$python" - "$ports_file" "$update" "$game" <<'PY'
import json, os, sys
ports = json.load(open(sys.argv[1]))
base = "http://127.0.0.1:%d/" % ports["update"]
game = sys.argv[3]
for folder, tree, version in (("", "client", "1.0.0"), ("src/game/" + game, "game/" + game, "1.0.0")):
    path = os.path.join(sys.argv[2], folder)
    file = os.path.join(path, "project.manifest")
    manifest = {"version": version, "engineVersion": "ge 1.0", "assets": {}, "searchPaths": []}
    try:
        kept = json.load(open(file))
        if isinstance(kept, dict):
            manifest = kept
    except (OSError, ValueError):
        pass
    manifest.update({"packageUrl": base + tree + "/", "remoteManifestUrl": base + tree + "/project.manifest",
                     "remoteVersionUrl": base + tree + "/version.manifest"})
    os.makedirs(path, exist_ok=True)
    json.dump(manifest, open(file, "w"), indent=1)
PY
done
export PLAZA_PROTOCOL_FILE="$out/protocol.json"
export GE_RESOURCE_ROOT="$resources"
export GE_WRITABLE_PATH="$writable"
# The main road played headless (no options): what it sent is checked against the peers' records.
code=0
second_pid=""
if [ "$players" -gt 1 ]; then
  # A second later than the first: a visitor's account is drawn from the millisecond clock, so
  # two clients making theirs in the same millisecond would be one user.
  (sleep 1; GE_WRITABLE_PATH="$second_writable" GE_HOST_DOCUMENTS_DIR="$second_out/documents" \
    exec "$plaza" --out "$second_out" "$@") > "$second_out/client.log" 2>&1 &
  second_pid=$!
  trap 'kill "$second_pid" 2>/dev/null || true; kill "$peers_pid" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
fi
"$plaza" --out "$out" "$@" || code=$?
if [ -n "$second_pid" ]; then
  second_code=0
  wait "$second_pid" || second_code=$?
  [ ! -f "$second_out/game.png" ] || mv "$second_out/game.png" "$out/game-2.png"
  if [ "$second_code" -ne 0 ]; then
    echo "run-road: the second player's client ended with $second_code (see $second_out/client.log)" >&2
    [ "$code" -ne 0 ] || code=$second_code
  fi
fi
if [ "$code" -eq 0 ] && [ $# -eq 0 ] && [ "$scripted" -eq 1 ]; then
  "$python" "$top/tools/check-road-wire.py" "$out" || code=1
fi
exit "$code"
