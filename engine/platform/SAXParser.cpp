// ge::SAXParser over tinyxml2, with ge::XmlSaxHander, the visitor that turns the document's
// elements and texts into delegator events. Main thread only.
#include "platform/SAXParser.h"

#include <tinyxml2.h>

#include <vector>

#include "base/Data.h"
#include "base/FileUtils.h"

namespace ge {

// Builds a tinyxml2 tree from the whole buffer and then replays it depth first as start, text and
// end events, so the delegator hears nothing until reading has ended. The file form of parse loads
// the bytes and passes them to the buffer form. The delegator is fetched again for each event, so
// one set or cleared midway counts from the next event on.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : parser_(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override {
        // The array ends with this call and its texts belong to the document, so a delegator must
        // copy what it keeps. Attributes a="1" b="2" give a, 1, b, 2, null; an element without
        // attributes gives just the null.
        std::vector<const char*> atts;
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) {
            atts.push_back(a->Name());
            atts.push_back(a->Value());
        }
        atts.push_back(nullptr);
        if (SAXDelegator* d = parser_->getDelegator()) d->onElementStart(parser_, element.Value(), atts.data());
        return true;
    }
    bool VisitExit(const tinyxml2::XMLElement& element) override {
        if (SAXDelegator* d = parser_->getDelegator()) d->onElementEnd(parser_, element.Value());
        return true;
    }
    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        if (SAXDelegator* d = parser_->getDelegator())
            d->onText(parser_, value, static_cast<int>(std::char_traits<char>::length(value)));
        return true;
    }

private:
    SAXParser* parser_;
};

bool SAXParser::init(const char*) {
    return true;
}

bool SAXParser::parse(const char* xmlData, size_t dataLength) {
    // Entities arrive decoded, and spaces at either end of a text are kept.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // The parse result is not consulted: the walk delivers what the document holds.
    document.Parse(xmlData, dataLength);
    XmlSaxHander handler(this);
    document.Accept(&handler);
    return true;
}

bool SAXParser::parse(const std::string& filename) {
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull()) return false;
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

} // namespace ge
