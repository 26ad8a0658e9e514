// The general pasteboard.
#include "platform/host/Pasteboard.h"

#include <optional>

#include "base/Utf8.h"
#include "platform/host/Backend.h"

namespace host {

// Reads the backend's clipboard text when there is some, else the stored string, and filters it
// down to a single line.
Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::string Pasteboard::string() const {
    std::optional<std::string> text;
    if (std::shared_ptr<Backend> backend = Backend::existing()) text = backend->clipboardText();
    const std::string& given = text ? *text : stored_;
    if (given.size() > kMaxPasteBytes) return "";
    return forOneLine(given);
}

std::string Pasteboard::forOneLine(const std::string& text) {
    std::u16string units;
    if (!ge::utf8ToUtf16(text, units)) return "";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of multi-byte characters are 0x80 and up; as signed char they would be negative
        // and fail the 0x20 test.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Only the line feed of a pair yields a space, so "a\r\nb" becomes "a b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r' || c == '\t') out += ' ';
        else if (c >= 0x20 && c != 0x7F) out += text[i];
    }
    return out;
}

} // namespace host
