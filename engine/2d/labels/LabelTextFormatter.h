// ge::LabelTextFormatter: places an atlas label's letters: letter records and content size,
// wrapping at the maximum line width with word and CJK rules, and line shifts for centred or
// right alignment. Stateless; works on the label's fields. Main thread only.
#pragma once

namespace ge {

class Label;

class LabelTextFormatter {
public:
    // One pass over the string; false (show count 0) for an empty string.
    static bool createStringSprites(Label* theLabel);
    // Inserts line feeds so no line passes the maximum width; the label lays out again after.
    static bool multilineText(Label* theLabel);
    static bool alignText(Label* theLabel);
};

} // namespace ge
