// LuaMinXmlHttpRequest and its script binding. Main thread only.
#include "LuaMinXmlHttpRequest.h"

#include <lua.hpp>
#include <tolua++.h>

#include <sstream>
#include <typeinfo>

#include "LuaBindingSupport.h"
#include "LuaClassEvents.h"
#include "LuaEngine.h"
#include "ScriptHandlerMgr.h"
#include "base/ScriptSupport.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "tolua_fix.h"

namespace ge {

namespace {

// Lets a Lua script make one HTTP request and read its answer. The script creates an object,
// registers a handler, calls open, sets headers and calls send, which moves the engine request to
// the HTTP client. The client's callback keeps the object alive, and onResponse copies the answer
// into its fields before callHandler notifies the script. The event carries no result, so the
// script reads the object's properties. An object that was sent cannot be opened or sent again, so
// each request needs a new one.
constexpr const char* kXhrScriptType = "ge.XMLHttpRequest";

// The size test must come first: with a text shorter than the tail the subtraction would wrap
// round and compare would throw. For "a.json" and ".json" the comparison starts at 6 - 5 = 1.
bool xhrEndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only all-lower-case and all-upper-case names match, so "Post" gives UNKNOWN. send makes the same
// comparison for POST and PUT, and the two should stay in step.
network::HttpRequest::Type xhrRequestType(const std::string& method) {
    if (method == "post" || method == "POST") return network::HttpRequest::Type::POST;
    if (method == "get" || method == "GET") return network::HttpRequest::Type::GET;
    if (method == "put" || method == "PUT") return network::HttpRequest::Type::PUT;
    if (method == "delete" || method == "DELETE") return network::HttpRequest::Type::DELETE;
    return network::HttpRequest::Type::UNKNOWN;
}

} // namespace

LuaMinXmlHttpRequest::LuaMinXmlHttpRequest() : httpRequest_(RefPtr<network::HttpRequest>::adopt(new network::HttpRequest())) {}

// Its handlers go with the script engine's forgetObject, as for every pushed engine object.
LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest() = default;

// Can be called again before send, and the last call wins. Headers already set are kept.
void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url, bool async) {
    url_ = url;
    method_ = method;
    async_ = async;
    // A URL such as "data.json" switches the response type to kJson, even over a type the script
    // chose earlier; set the type after open to override it. Other URLs leave it unchanged. The
    // text must be longer than the ending itself, so ".json" alone does not count.
    if (url_.size() > 5 && xhrEndsWith(url_, ".json")) responseType_ = kJson;
    if (httpRequest_) {
        httpRequest_->setRequestType(xhrRequestType(method));
        httpRequest_->setUrl(url);
    }
    readyState_ = 1;
    status_ = 0;
    // Opening again before send also takes back an earlier abort, so the answer will be delivered.
    aborted_ = false;
}

// A body given with another method is ignored, and an empty one is not set on the request.
bool LuaMinXmlHttpRequest::send(const std::string* body) {
    if (sent_ || !httpRequest_) return false;
    if (body && !body->empty() &&
        (method_ == "post" || method_ == "POST" || method_ == "put" || method_ == "PUT")) {
        httpRequest_->setRequestData(body->data(), body->size());
    }
    errorFlag_ = false;
    // The headers must be applied first, because _sendRequest gives the request away and clears
    // httpRequest_.
    applyRequestHeaders();
    _sendRequest();
    return true;
}

// Does not stop a transfer under way: onResponse sees the flag, drops the answer and does not call
// the handler.
void LuaMinXmlHttpRequest::abort() {
    aborted_ = true;
    readyState_ = 0;
}

void LuaMinXmlHttpRequest::setRequestHeader(const std::string& field, const std::string& value) {
    // The lookup is case-sensitive, so "Accept" and "accept" are kept as two fields and sent as
    // two lines. Setting one field to "a" and then "b" sends "a,b".
    auto it = requestHeaders_.find(field);
    if (it == requestHeaders_.end()) {
        requestHeaders_[field] = value;
    } else {
        it->second += ",";
        it->second += value;
    }
}

// The fields come out sorted by name, as the map keeps them, not in the order they arrived.
// Without any header the result is an empty string.
std::string LuaMinXmlHttpRequest::getAllResponseHeaders() const {
    std::string out;
    for (const auto& header : responseHeaders_) out += header.first + ": " + header.second + "\n";
    return out;
}

// When the field is missing, value is left untouched.
bool LuaMinXmlHttpRequest::getResponseHeader(const std::string& field, std::string& value) const {
    auto it = responseHeaders_.find(field);
    if (it == responseHeaders_.end()) return false;
    value = it->second;
    return true;
}

// Tells the two kinds of line apart by the colon: a line with one is a field, a line without one
// is searched for the HTTP status. An empty line changes nothing.
void LuaMinXmlHttpRequest::parseResponseHeaderLine(const std::string& line) {
    // Only the first colon splits, so "X:a:b" gives field "X" and value "a:b".
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.back() == '\n') value.pop_back();
        // A field that arrives twice keeps its last value.
        responseHeaders_[line.substr(0, colon)] = value;
        return;
    }
    std::vector<std::string> tokens;
    std::istringstream words(line);
    std::string token;
    while (std::getline(words, token, ' ')) {
        if (!token.empty()) tokens.push_back(token);
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].size() >= 4 && tokens[i].find("HTTP") != std::string::npos) {
            // The two words after the HTTP word become the status text: "HTTP/1.1 200 OK" gives
            // "200 OK". A word that is missing counts as empty, so a short line is not read past
            // its end.
            const std::string code = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
            const std::string reason = i + 2 < tokens.size() ? tokens[i + 2] : std::string();
            statusText_ = code + " " + reason;
        }
    }
}

// Builds one "field: value" line per header. httpRequest_ is used without a check, which relies on
// send having tested it.
void LuaMinXmlHttpRequest::applyRequestHeaders() {
    std::vector<std::string> lines;
    for (const auto& header : requestHeaders_) lines.push_back(header.first + ": " + header.second);
    if (!lines.empty()) httpRequest_->setHeaders(lines);
}

void LuaMinXmlHttpRequest::_sendRequest() {
    // The request's callback holds this object: it lives until the response is handled, or until
    // the client drops the request unanswered at shutdown, and is let go on the main thread.
    RefPtr<LuaMinXmlHttpRequest> hold(this);
    // The lambda keeps its own copy of hold, so the script may let go of its object while the
    // transfer runs.
    httpRequest_->setResponseCallback(
        [hold](network::HttpClient* client, network::HttpResponse* response) { hold->onResponse(client, response); });
    network::HttpClient::getInstance()->sendImmediate(httpRequest_);
    // Letting go also breaks a cycle: the request owns the callback, the callback owns this
    // object, and a reference kept here would stop both from being freed.
    httpRequest_ = nullptr;  // the client holds the request now
    sent_ = true;
}

void LuaMinXmlHttpRequest::onResponse(network::HttpClient*, network::HttpResponse* response) {
    // After an abort neither the fields nor the handler are touched.
    if (aborted_ || !response) return;
    if (response->isSucceeded()) {
        const std::vector<char>* raw = response->getResponseHeader();
        std::string header(raw->begin(), raw->end());
        size_t start = 0;
        // Cuts the header at each newline. "A:1\nB:2" gives "A:1" from 0, then start becomes 4 and
        // the rest, "B:2", is the last piece.
        while (start < header.size()) {
            const size_t end = header.find('\n', start);
            parseResponseHeaderLine(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
            // Needed to finish: npos + 1 wraps to 0, and the loop would start over from the
            // beginning.
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (response->getResponseCode() == 200) {
            readyState_ = 4;
            status_ = 200;
            // Copied, so that the script can read the body after the response object is gone.
            responseData_ = *response->getResponseData();
        } else {
            status_ = 0;
        }
    } else if (response->getResponseCode() <= 0) {
        // No HTTP answer at all (the client reports -1 for a transfer that never got one).
        errorFlag_ = true;
        status_ = 0;
        statusText_.clear();
    }
    // Runs for failures as well as answers, after the fields are set, since the handler reads them
    // from the object.
    callHandler();
}

void LuaMinXmlHttpRequest::callHandler() {
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::kXmlHttpRequest);
    // 0 means that no handler is registered; the fields are still filled and can be read later.
    if (handler == 0) return;
    LuaEngine* engine = LuaEngine::existingInstance();
    // An answer may come in when the script engine no longer exists; it is then dropped quietly.
    if (!engine) return;
    CommonScriptData data(handler, "", nullptr);
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

// [SECTION] Script binding

namespace {

// The callers dereference the result at once, so it must never hand them null.
LuaMinXmlHttpRequest* xhrSelf(lua_State* L, const char* functionName) {
    return luaSelf<LuaMinXmlHttpRequest>(L, kXhrScriptType, functionName);
}

// luaL_error does not return; the int result only lets callers write it as a return statement.
// Call it before any std::string is made in the caller, since the long jump skips destructors.
int xhrWrongCount(lua_State* L, const char* method, int argc, int expected) {
    return luaL_error(L, "'%s' function of XMLHttpRequest wrong number of arguments: %d, was expecting %d\n", method,
                      argc, expected);
}

// Numbers count as strings in Lua, so 12 gives "12", while nil, tables and other values give an
// empty string. The explicit length keeps zero bytes inside the text.
std::string xhrString(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, &length) : nullptr;
    return text ? std::string(text, length) : std::string();
}

int lua_ge_XMLHttpRequest_constructor(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "XMLHttpRequest", argc, 0);
    luaPushNewObject(L, new LuaMinXmlHttpRequest(), kXhrScriptType);
    return 1;
}

int lua_get_XMLHttpRequest_responseType(lua_State* L) {
    lua_pushinteger(L, xhrSelf(L, "lua_get_XMLHttpRequest_responseType")->getResponseType());
    return 1;
}

int lua_set_XMLHttpRequest_responseType(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_set_XMLHttpRequest_responseType");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return xhrWrongCount(L, "setResponseType", argc, 1);
    // Stored without a range check; the response getter treats any value other than kArrayBuffer
    // and kJson as plain text.
    self->setResponseType(static_cast<int32_t>(lua_tointeger(L, 2)));
    return 0;
}

int lua_get_XMLHttpRequest_withCredentials(lua_State* L) {
    lua_pushboolean(L, xhrSelf(L, "lua_get_XMLHttpRequest_withCredentials")->getWithCredentials());
    return 1;
}

int lua_set_XMLHttpRequest_withCredentials(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_set_XMLHttpRequest_withCredentials");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return xhrWrongCount(L, "setWithCredentials", argc, 1);
    self->setWithCredentials(lua_toboolean(L, 2) != 0);
    return 0;
}

int lua_get_XMLHttpRequest_timeout(lua_State* L) {
    // Pushed as a number because values up to 4294967295 do not fit a lua_Integer of 32 bits.
    lua_pushnumber(L, xhrSelf(L, "lua_get_XMLHttpRequest_timeout")->getTimeout());
    return 1;
}

int lua_set_XMLHttpRequest_timeout(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_set_XMLHttpRequest_timeout");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return xhrWrongCount(L, "setTimeout", argc, 1);
    const double value = lua_tonumber(L, 2);
    // Clamped before the cast, as converting a double outside the range of uint32_t is undefined.
    // -5 gives 0, 2.9 gives 2 and 5000000000 gives 4294967295.
    self->setTimeout(value <= 0 ? 0u : value >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(value));
    return 0;
}

int lua_get_XMLHttpRequest_readyState(lua_State* L) {
    lua_pushinteger(L, xhrSelf(L, "lua_get_XMLHttpRequest_readyState")->getReadyState());
    return 1;
}

int lua_get_XMLHttpRequest_status(lua_State* L) {
    lua_pushinteger(L, xhrSelf(L, "lua_get_XMLHttpRequest_status")->getStatus());
    return 1;
}

int lua_get_XMLHttpRequest_statusText(lua_State* L) {
    const std::string& text = xhrSelf(L, "lua_get_XMLHttpRequest_statusText")->getStatusText();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Gives the raw bytes whatever the response type or state; the string is empty until a body was
// stored.
int lua_get_XMLHttpRequest_responseText(lua_State* L) {
    const std::vector<char>& data = xhrSelf(L, "lua_get_XMLHttpRequest_responseText")->getResponseData();
    lua_pushlstring(L, data.data(), data.size());
    return 1;
}

// The response type picks the form: a table of bytes for kArrayBuffer, otherwise a string. JSON is
// handed over as text for the script to parse.
int lua_get_XMLHttpRequest_response(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_get_XMLHttpRequest_response");
    const std::vector<char>& data = self->getResponseData();
    const int32_t type = self->getResponseType();
    if (type == LuaMinXmlHttpRequest::kArrayBuffer || type == LuaMinXmlHttpRequest::kJson) {
        // These two types give nothing until the answer is complete, whereas the plain text form
        // below returns whatever is stored.
        if (self->getReadyState() != 4 || self->hasError()) return 0;
        if (type == LuaMinXmlHttpRequest::kJson) {
            lua_pushlstring(L, data.data(), data.size());
            return 1;
        }
        lua_createtable(L, static_cast<int>(data.size()), 0);
        for (size_t i = 0; i < data.size(); ++i) {
            // The cast keeps bytes in 0 to 255: where char is signed, the byte 0xFF would
            // otherwise arrive as -1. Lua tables count from 1, hence i + 1 below.
            lua_pushinteger(L, static_cast<unsigned char>(data[i]));
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
    }
    lua_pushlstring(L, data.data(), data.size());
    return 1;
}

int lua_ge_XMLHttpRequest_open(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_open");
    const int argc = luaArgumentCount(L);
    if (argc < 2) return xhrWrongCount(L, "open", argc, 2);
    // Raised before the strings below are made, as the long jump would skip their destructors.
    if (self->isSent()) return luaL_error(L, "XMLHttpRequest object already sent");
    const std::string method = xhrString(L, 2);
    const std::string url = xhrString(L, 3);
    // The third argument is optional and counts as true when left out.
    const bool async = argc < 3 ? true : lua_toboolean(L, 4) != 0;
    self->open(method, url, async);
    return 0;
}

int lua_ge_XMLHttpRequest_send(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_send");
    const int argc = luaArgumentCount(L);
    if (self->isSent()) return luaL_error(L, "XMLHttpRequest object already sent");
    std::string body;
    // A body is taken only from a single string or number; with nil, a table or several arguments
    // the request goes out without one.
    const bool hasBody = argc == 1 && lua_isstring(L, 2);
    if (hasBody) body = xhrString(L, 2);
    self->send(hasBody ? &body : nullptr);
    return 0;
}

int lua_ge_XMLHttpRequest_abort(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_abort");
    if (luaArgumentCount(L) == 0) self->abort();
    return 0;
}

int lua_ge_XMLHttpRequest_setRequestHeader(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_setRequestHeader");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return xhrWrongCount(L, "setRequestHeader", argc, 2);
    self->setRequestHeader(xhrString(L, 2), xhrString(L, 3));
    return 0;
}

int lua_ge_XMLHttpRequest_getAllResponseHeaders(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_getAllResponseHeaders");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return xhrWrongCount(L, "getAllResponseHeaders", argc, 0);
    const std::string text = self->getAllResponseHeaders();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int lua_ge_XMLHttpRequest_getResponseHeader(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_getResponseHeader");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return xhrWrongCount(L, "getResponseHeader", argc, 1);
    std::string value;
    // A missing field gives nil, so a script can tell it from a field with an empty value.
    if (!self->getResponseHeader(xhrString(L, 2), value)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

int lua_ge_XMLHttpRequest_registerScriptHandler(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_registerScriptHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return xhrWrongCount(L, "registerScriptHandler", argc, 1);
    tolua_Error err;
    // Checked before the reference is taken, so a wrong argument leaves nothing registered.
    if (!toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    // The function is kept under an integer id, and callHandler later looks up that id by this
    // object and the same handler type.
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(self, handler, ScriptHandlerMgr::kXmlHttpRequest);
    return 0;
}

int lua_ge_XMLHttpRequest_unregisterScriptHandler(lua_State* L) {
    LuaMinXmlHttpRequest* self = xhrSelf(L, "lua_ge_XMLHttpRequest_unregisterScriptHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return xhrWrongCount(L, "unregisterScriptHandler", argc, 0);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(self, ScriptHandlerMgr::kXmlHttpRequest);
    return 0;
}

} // namespace

// Opens the modules from the outside in: the globals, "ge", then the class. Each tolua_beginmodule
// needs its tolua_endmodule, hence three at the end; a missing one would leave the Lua stack
// unbalanced.
int register_xml_http_request(lua_State* L) {
    if (!L) return 0;
    tolua_open(L);
    tolua_usertype(L, "ge.Ref");
    tolua_usertype(L, kXhrScriptType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ge", 0);
    tolua_beginmodule(L, "ge");
    tolua_cclass(L, "XMLHttpRequest", kXhrScriptType, "ge.Ref", nullptr);
    ge::luaGuardClassEvents(L, kXhrScriptType);
    tolua_beginmodule(L, "XMLHttpRequest");
    tolua_variable(L, "responseType", lua_get_XMLHttpRequest_responseType, lua_set_XMLHttpRequest_responseType);
    tolua_variable(L, "withCredentials", lua_get_XMLHttpRequest_withCredentials,
                   lua_set_XMLHttpRequest_withCredentials);
    tolua_variable(L, "timeout", lua_get_XMLHttpRequest_timeout, lua_set_XMLHttpRequest_timeout);
    // From here on the properties have no setter, because the request itself writes these values.
    tolua_variable(L, "readyState", lua_get_XMLHttpRequest_readyState, nullptr);
    tolua_variable(L, "status", lua_get_XMLHttpRequest_status, nullptr);
    tolua_variable(L, "statusText", lua_get_XMLHttpRequest_statusText, nullptr);
    tolua_variable(L, "responseText", lua_get_XMLHttpRequest_responseText, nullptr);
    tolua_variable(L, "response", lua_get_XMLHttpRequest_response, nullptr);
    tolua_function(L, "new", lua_ge_XMLHttpRequest_constructor);
    tolua_function(L, "open", lua_ge_XMLHttpRequest_open);
    tolua_function(L, "send", lua_ge_XMLHttpRequest_send);
    tolua_function(L, "abort", lua_ge_XMLHttpRequest_abort);
    tolua_function(L, "setRequestHeader", lua_ge_XMLHttpRequest_setRequestHeader);
    tolua_function(L, "getAllResponseHeaders", lua_ge_XMLHttpRequest_getAllResponseHeaders);
    tolua_function(L, "getResponseHeader", lua_ge_XMLHttpRequest_getResponseHeader);
    tolua_function(L, "registerScriptHandler", lua_ge_XMLHttpRequest_registerScriptHandler);
    tolua_function(L, "unregisterScriptHandler", lua_ge_XMLHttpRequest_unregisterScriptHandler);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    registerLuaType(typeid(LuaMinXmlHttpRequest).name(), "XMLHttpRequest", kXhrScriptType);
    return 1;
}

} // namespace ge
