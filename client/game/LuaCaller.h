// LuaCaller: calls the game script's global callbacks (lua_On..., the scene functions) with
// typed arguments in protected mode; a missing global is not an error, a failing one is
// reported as an error with its traceback (a repeat of the same failure only counted) and the
// game goes on. Main thread only (the Lua state's thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

class TArg {
public:
    virtual ~TArg() = default;
    virtual void Push(lua_State* L) const = 0;
};

class TArgInt : public TArg {
public:
    explicit TArgInt(int32_t value) : m_value(value) {}
    void Push(lua_State* L) const override;

private:
    int32_t m_value;
};

class TArgStr : public TArg {
public:
    explicit TArgStr(std::string value) : m_value(std::move(value)) {}
    void Push(lua_State* L) const override;

private:
    std::string m_value;
};

class TArgBool : public TArg {
public:
    explicit TArgBool(bool value) : m_value(value) {}
    void Push(lua_State* L) const override;

private:
    bool m_value;
};

class TArgData : public TArg {
public:
    explicit TArgData(const void* value) : m_value(value) {}
    void Push(lua_State* L) const override;

private:
    const void* m_value;
};

class TArgList {
public:
    TArgList() = default;
    TArgList(const TArgList&) = delete;
    TArgList& operator=(const TArgList&) = delete;

    void AddInt(int32_t value);
    void AddStr(const char* value);
    void AddBool(bool value);
    void AddData(const void* value);
    // The same by the value's kind.
    void Add(int32_t value) { AddInt(value); }
    void Add(const char* value) { AddStr(value); }
    void Add(bool value) { AddBool(value); }
    void Add(const void* value) { AddData(value); }
    // Pushes every argument in order; their number.
    int PushAll(lua_State* L) const;
    void Clear() { m_args.clear(); }
    size_t Size() const { return m_args.size(); }

private:
    std::vector<std::unique_ptr<TArg>> m_args;
};

class LuaCaller {
public:
    // The origin printed with a failed call.
    static constexpr const char* kSourceName = "frameworks/runtime-src/Classes/XXShare/LuaCaller";
    static constexpr int kSourceLine = 51;

    // 0 when the global ran without error (its results are left on the stack for the caller),
    // -1 when it is not a function (nothing printed) or the call failed: "error: <source>:<line>
    // call function failed:<message>" and the traceback on standard error. The same failure of
    // the same global again is only counted until that global next succeeds or fails otherwise,
    // or ReportRepeatedFailures runs; then one line says how often it repeated.
    static int CallFunction(lua_State* L, const char* name, TArgList& args);
    // Says how often each counted failure repeated, and forgets them (the game's end).
    static void ReportRepeatedFailures();

    // The script engine's state; null when the engine cannot be made.
    static lua_State* GetState();

    // One caller per callback. Callers with a result answer the truth of the last value the
    // function returned (false when it failed, is missing or returned nothing).
    static bool lua_OnInitGameEngine();
    static bool lua_OnResetGameEngine();
    static bool lua_OnTimer(int32_t timerId);
    static bool lua_OnEventGameClockKill(int32_t chair);
    static bool lua_OnEventGameClockInfo(int32_t chair, int32_t seconds, int32_t clockId);
    static bool lua_OnEventGameMessage(int32_t subCmd, const void* data, int32_t size);
    static bool lua_OnEventGameScene(int32_t gameStatus, bool lookon, const void* data, int32_t size);
    static bool lua_OnEventLookonChanged(bool flag, const void* data, int32_t size);
    // True when the script handled the message.
    static bool lua_OnEventPresentMessage(int32_t subCmd, const void* data, int32_t size);
    static void lua_OnEventUserEnter(const void* user, int32_t chair, bool lookon);
    static void lua_OnEventUserLeave(const void* user, int32_t chair, bool lookon);
    static void lua_OnEventUserScore(const void* user, int32_t chair, bool lookon);
    static void lua_OnEventUserStatus(const void* user, int32_t chair, bool lookon);
    static void lua_OnEventUserMemberOrder(const void* user, int32_t chair, bool lookon);
    static void lua_OnEventUserScoreSort(int32_t rank, int32_t userCount);
    static void lua_OnEventActiveOption(const char* text, int32_t first, int32_t second);
    static void lua_OnEventChatMessage(int32_t kind, int32_t senderChair, int32_t targetChair, const char* text);
    // Success only when the call ran and returned a userdata (the scene); true counts as failure.
    static bool lua_InitGameScene();
    static bool lua_StartGameScene();
    static bool lua_EndGameScene();
    static void lua_ShowGameInfo();

private:
    static bool CallForTruth(const char* name, TArgList& args);
    static void CallNoResult(const char* name, TArgList& args);
    // The global called with the values as its arguments, in order.
    template <class... Values>
    static bool TruthOf(const char* name, Values... values) {
        TArgList args;
        (args.Add(values), ...);
        return CallForTruth(name, args);
    }
    template <class... Values>
    static void Call(const char* name, Values... values) {
        TArgList args;
        (args.Add(values), ...);
        CallNoResult(name, args);
    }
};
