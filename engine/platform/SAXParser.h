// ge::SAXParser: walks a parsed XML document and hands element starts, element ends and text to
// a ge::SAXDelegator, the way event-driven readers (the tile-map reader) take their input.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace ge {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // atts: zero-terminated texts alternating name and value in document order, then null.
    virtual void onElementStart(void* ctx, const char* name, const char** atts) = 0;
    virtual void onElementEnd(void* ctx, const char* name) = 0;
    virtual void onText(void* ctx, const char* text, int len) = 0;
};

class SAXParser {
public:
    // The encoding name is not used; always true.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { delegator_ = delegator; }
    SAXDelegator* getDelegator() const { return delegator_; }

    // True for every buffer it walks, well formed or not: a malformed document gives the events
    // of whatever the XML reader built from it.
    bool parse(const char* xmlData, size_t dataLength);
    // False when the file reads as empty; otherwise parse of its bytes.
    bool parse(const std::string& filename);

private:
    SAXDelegator* delegator_ = nullptr;
};

} // namespace ge
