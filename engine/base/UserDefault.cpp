// UserDefault over the defaults store, with the migration of the old XML file.
#include "base/UserDefault.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/UserDefaultStore.h"
#include "base/Value.h"

namespace ge {

namespace {

// Answers typed settings by key from a store, after looking in an older XML file first. A getter
// that finds the key in the file parses its text and calls the matching setter, which deletes the
// element and writes the store; the getter then flushes and returns the parsed value. Otherwise
// the store's value or the caller's default is the answer. The XML path is shared static state
// worked out in getInstance, and while it is empty the old file counts as missing.
UserDefault* s_userDefault = nullptr;
std::string s_userDefaultXmlPath;
bool s_userDefaultXmlPathComputed = false;

// The Caches directory beside the writable one, as on a phone (<home>/Documents and
// <home>/Library/Caches).
std::string userDefaultCachesDirectory() {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return std::string();
    std::string writable = files->getWritablePath();
    while (writable.size() > 1 && writable.back() == '/') writable.pop_back();
    size_t slash = writable.find_last_of('/');
    // For "/home/u/Documents/" the trailing slash is already gone, the cut keeps "/home/u/", and
    // the result is "/home/u/Library/Caches". A path without a slash gives an empty string.
    std::string home = slash == std::string::npos ? std::string() : writable.substr(0, slash + 1);
    if (home.empty()) return std::string();
    return home + "Library/Caches";
}

// The element is owned by doc, so the two travel together and element is valid only while doc
// lives. Both stay null when the lookup finds nothing.
struct UserDefaultXmlNode {
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    tinyxml2::XMLElement* element = nullptr;
};

// The element for key in the old file, with the document it lives in.
UserDefaultXmlNode userDefaultFindXmlNode(const char* key) {
    UserDefaultXmlNode found;
    if (!key || !UserDefault::isXMLFileExist()) return found;
    FileUtils* files = FileUtils::getInstance();
    std::string text = files ? files->getStringFromFile(UserDefault::getXMLFilePath()) : std::string();
    if (text.empty()) {
        logWarning("can not read xml file");
        return found;
    }
    // Whitespace is preserved so that a stored string keeps its own spaces and line breaks when it
    // is taken over.
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    doc->Parse(text.c_str(), text.size());
    tinyxml2::XMLElement* root = doc->RootElement();
    if (!root) {
        logWarning("read root node error");
        return found;
    }
    tinyxml2::XMLElement* child = root->FirstChildElement();
    // Deleting the last element still saves a file with an empty root, so the file itself goes at
    // the next lookup, whatever key that asks for.
    if (!child) {
        // Everything has been taken over: the old file has served its purpose.
        remove(UserDefault::getXMLFilePath().c_str());
        return found;
    }
    for (; child; child = child->NextSiblingElement()) {
        if (child->Name() && strcmp(child->Name(), key) == 0) {
            found.element = child;
            found.doc = std::move(doc);
            return found;
        }
    }
    return found;
}

void userDefaultDeleteXmlNode(UserDefaultXmlNode& node) {
    // A lookup that found nothing is accepted here, so removeXMLValue can pass its result on
    // unchecked.
    if (!node.doc || !node.element) return;
    node.element->Parent()->DeleteChild(node.element);
    // DeleteChild has freed the element, so the pointer must not outlive it. The whole document is
    // then written back without it.
    node.element = nullptr;
    node.doc->SaveFile(UserDefault::getXMLFilePath().c_str(), false);
}

} // namespace

UserDefault::UserDefault() : store(new UserDefaultStore(UserDefaultStore::defaultPath())) {}

UserDefault::~UserDefault() { delete store; }

UserDefault* UserDefault::getInstance() {
    if (!s_userDefaultXmlPathComputed) {
        std::string caches = userDefaultCachesDirectory();
        // An empty directory leaves the flag unset, so the next getInstance tries again.
        if (!caches.empty()) {
            s_userDefaultXmlPath = caches + "/UserDefault.xml";
            s_userDefaultXmlPathComputed = true;
        }
    }
    if (!s_userDefault) s_userDefault = new UserDefault();
    return s_userDefault;
}

void UserDefault::destroyInstance() {
    // The XML path and its flag are kept, so a later getInstance makes a new store but reuses a
    // path already found.
    delete s_userDefault;
    s_userDefault = nullptr;
}

const std::string& UserDefault::getXMLFilePath() { return s_userDefaultXmlPath; }

bool UserDefault::isXMLFileExist() {
    if (s_userDefaultXmlPath.empty()) return false;
    FILE* f = fopen(s_userDefaultXmlPath.c_str(), "r");
    if (!f) return false;
    fclose(f);
    return true;
}

// Copies the first child's text and leaves the element in place, since the getter's setter removes
// it. An element without content is deleted here and answers false, so the getter goes on to the
// store; text is then untouched.
bool UserDefault::takeXMLValue(const char* key, std::string& text) {
    UserDefaultXmlNode node = userDefaultFindXmlNode(key);
    if (!node.element) return false;
    const tinyxml2::XMLNode* first = node.element->FirstChild();
    if (!first) {
        userDefaultDeleteXmlNode(node);
        return false;
    }
    text = first->Value() ? first->Value() : "";
    return true;
}

void UserDefault::removeXMLValue(const char* key) {
    UserDefaultXmlNode node = userDefaultFindXmlNode(key);
    userDefaultDeleteXmlNode(node);
}

// Each getter: a value still in the old file moves into the store (the setter also takes it
// out of the file), otherwise the store answers.
bool UserDefault::getBoolForKey(const char* key) { return getBoolForKey(key, false); }

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    std::string text;
    if (takeXMLValue(key, text)) {
        // Only the exact text "true" counts: "True" and "1" are taken over as false.
        bool value = text == "true";
        setBoolForKey(key, value);
        // The setter has already taken the value out of the old file, so the store is synchronized
        // at once instead of waiting for the caller's flush.
        flush();
        return value;
    }
    // A null key finds nothing in the old file and skips the store too, so it yields defaultValue.
    const Value* v = key ? store->objectForKey(key) : nullptr;
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    std::string text;
    if (takeXMLValue(key, text)) {
        // Text that does not start with a number is taken over as 0, not as defaultValue.
        int value = atoi(text.c_str());
        setIntegerForKey(key, value);
        flush();
        return value;
    }
    const Value* v = key ? store->objectForKey(key) : nullptr;
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    std::string text;
    if (takeXMLValue(key, text)) {
        float value = static_cast<float>(atof(text.c_str()));
        setFloatForKey(key, value);
        flush();
        return value;
    }
    const Value* v = key ? store->objectForKey(key) : nullptr;
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    std::string text;
    if (takeXMLValue(key, text)) {
        double value = atof(text.c_str());
        setDoubleForKey(key, value);
        flush();
        return value;
    }
    const Value* v = key ? store->objectForKey(key) : nullptr;
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key) { return getStringForKey(key, std::string()); }

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string text;
    if (takeXMLValue(key, text)) {
        setStringForKey(key, text);
        flush();
        return text;
    }
    const Value* v = key ? store->objectForKey(key) : nullptr;
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    if (!key) return;
    // Getters prefer the old file, so an element left there would replace the new value in the
    // store at the next read. The other setters keep the same rule.
    removeXMLValue(key);
    store->setObject(key, Value(value));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (!key) return;
    removeXMLValue(key);
    store->setObject(key, Value(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    if (!key) return;
    removeXMLValue(key);
    store->setObject(key, Value(value));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    if (!key) return;
    removeXMLValue(key);
    store->setObject(key, Value(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (!key) return;
    // During a takeover, value is the getter's own copy of the text, so deleting the element does
    // not disturb it.
    removeXMLValue(key);
    store->setObject(key, Value(value));
}

// The setters do not call this themselves; after setting values directly, the caller does.
void UserDefault::flush() { store->synchronize(); }

} // namespace ge
