// Parsing of "{x,y}" and "{{x,y},{w,h}}"; numbers go through the engine's one decimal parser.
#include "math/TextForms.h"

#include "math/DecimalText.h"

namespace ge {

namespace {

// "{a,b}" -> the two raw pieces (untrimmed: the number parser skips leading blanks).
bool splitBracedPair(const std::string& text, std::string* first, std::string* second) {
    if (text.empty()) return false;
    const size_t l = text.find('{');
    const size_t r = text.find('}');
    if (l == std::string::npos || r == std::string::npos || r < l) return false;
    const std::string inner = text.substr(l + 1, r - l - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) return false;
    const size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    *first = inner.substr(0, comma);
    *second = inner.substr(comma + 1);
    return !first->empty() && !second->empty();
}

float textFormNumber(const std::string& piece) {
    return static_cast<float>(decimalFromText(piece.c_str()));
}

} // namespace

Vec2 pointFromString(const std::string& text) {
    std::string a, b;
    if (!splitBracedPair(text, &a, &b)) return Vec2::ZERO;
    return Vec2(textFormNumber(a), textFormNumber(b));
}

Size sizeFromString(const std::string& text) {
    std::string a, b;
    if (!splitBracedPair(text, &a, &b)) return Size::ZERO;
    return Size(textFormNumber(a), textFormNumber(b));
}

Rect rectFromString(const std::string& text) {
    if (text.empty()) return Rect::ZERO;
    const size_t l = text.find('{');
    size_t r = text.find('}');
    for (int i = 0; i < 2 && r != std::string::npos; ++i) r = text.find('}', r + 1);
    // The outer braces must enclose something: a closing brace before the opening one is malformed.
    if (l == std::string::npos || r == std::string::npos || r <= l) return Rect::ZERO;
    const std::string content = text.substr(l + 1, r - l - 1);
    const size_t e = content.find('}');
    if (e == std::string::npos) return Rect::ZERO;
    const size_t c = content.find(',', e);
    if (c == std::string::npos) return Rect::ZERO;
    std::string x, y, w, h;
    if (!splitBracedPair(content.substr(0, c), &x, &y) || !splitBracedPair(content.substr(c + 1), &w, &h)) {
        return Rect::ZERO;
    }
    return Rect(textFormNumber(x), textFormNumber(y), textFormNumber(w), textFormNumber(h));
}

} // namespace ge
