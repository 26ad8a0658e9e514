// The one-line text control.
#include "platform/host/TextField.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

// Bytes of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t textFieldSequenceLength(unsigned char lead) {
    // The tests run from the highest lead down because a lead of 0xF0 or more also passes the two
    // tests below it. For example, 0xE2 fails the first test and gives 3. Continuation bytes (0x80
    // to 0xBF) fall through to 1, so a scan always moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The byte offset of a UTF-16 unit index (the end for an index past it; a unit inside a
// surrogate pair rounds to the character's start).
size_t textFieldByteOffset(const std::string& text, size_t units) {
    size_t at = 0, counted = 0;
    while (at < text.size()) {
        // The length is capped at the bytes left, so a sequence cut off at the end of the text
        // cannot carry the offset past it.
        const size_t n = std::min(textFieldSequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        const size_t width = n == 4 ? 2 : 1;
        // Stops before a character that would pass the wanted index. In a text of a 1-byte, a
        // 2-byte and a 4-byte character, unit 3 falls inside the last one: two units are counted,
        // 2 + 2 exceeds 3, and the result is byte 3, where that character starts.
        if (counted + width > units) break;
        counted += width;
        at += n;
    }
    return at;
}

} // namespace

TextField::TextField(const Rect& frame) : View(frame) {}

size_t TextField::utf16Length(const std::string& text) {
    size_t at = 0, units = 0;
    while (at < text.size()) {
        const size_t n = std::min(textFieldSequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        // A 4-byte sequence lies outside the basic plane and takes a surrogate pair in UTF-16;
        // shorter ones take one unit.
        units += n == 4 ? 2 : 1;
        at += n;
    }
    return units;
}

void TextField::setText(const std::string& text) {
    text_ = text;
    selection_ = TextRange{utf16Length(text_), 0};
}

int TextField::addTarget(std::function<void()> action, unsigned events) {
    // Ids count up from 1, so removing a target does not free its id for a later one.
    const int id = nextTarget_++;
    targets_.push_back({id, events, std::move(action)});
    return id;
}

void TextField::removeTarget(int id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; }),
                   targets_.end());
}

void TextField::setSelectedRange(TextRange range) {
    const size_t length = utf16Length(text_);
    // The location is clamped first so that the subtraction for the length cannot wrap below zero.
    // With 5 units of text, a range of 10 units at 3 becomes 2 units at 3.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    const bool moved = range.location != selection_.location || range.length != selection_.length;
    selection_ = range;
    // The delegate is told after the new range is stored, so it reads the current selection, and a
    // call that changes nothing stays silent.
    if (moved && delegate_) delegate_->textFieldDidChangeSelection(*this);
}

// The UTF-16 width of the character that ends at (or starts at) a unit index.
size_t TextField::unitsOfCharacterBefore(size_t location) const {
    const size_t end = textFieldByteOffset(text_, location);
    if (end == 0) return 0;
    size_t start = end;
    do {
        // Steps back over continuation bytes (binary 10xxxxxx) until the lead byte, or the start
        // of the text, is reached.
        --start;
    } while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80);
    return utf16Length(text_.substr(start, end - start));
}

size_t TextField::unitsOfCharacterAfter(size_t location) const {
    const size_t start = textFieldByteOffset(text_, location);
    if (start >= text_.size()) return 0;
    const size_t n = std::min(textFieldSequenceLength(static_cast<unsigned char>(text_[start])), text_.size() - start);
    return n == 4 ? 2 : 1;
}

void TextField::moveCaret(CaretMove move) {
    marked_.reset();
    const size_t length = utf16Length(text_);
    size_t at = selection_.location;
    switch (move) {
    case CaretMove::Left:
        // With a selection, Left only collapses it to its start. Otherwise the caret goes back by
        // 1 unit, or by 2 over a surrogate pair.
        at = selection_.length ? selection_.location : at - unitsOfCharacterBefore(at);
        break;
    case CaretMove::Right:
        at = selection_.length ? selection_.location + selection_.length : at + unitsOfCharacterAfter(at);
        break;
    case CaretMove::Home: at = 0; break;
    case CaretMove::End: at = length; break;
    }
    setSelectedRange(TextRange{at, 0});
}

void TextField::deleteForward() {
    marked_.reset();
    TextRange range = selection_;
    if (range.length == 0) range.length = unitsOfCharacterAfter(range.location);
    // Still empty means the caret is at the end of the text: the delegate is not asked and no
    // action is sent.
    if (range.length == 0) return;
    replace(range, "");
}

void TextField::tabPressed() {
    if (delegate_) delegate_->textFieldTabPressed(*this);
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // A field in no window cannot take the keyboard: its delegate is not asked to begin.
    if (!responderWindow()) return false;
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    // Editing starts with the caret at the end. The selection is set directly, so the delegate
    // gets no selection change for it.
    selection_ = TextRange{utf16Length(text_), 0};
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // The delegate may resign the field again while it is asked; that inner call is this one.
    if (ending_) return true;
    // Set only while the delegate is being asked, so that a nested resign returns at once instead
    // of asking again without end.
    ending_ = true;
    const bool agreed = !delegate_ || delegate_->textFieldShouldEndEditing(*this);
    ending_ = false;
    if (!agreed) return false;
    editing_ = false;
    // Text still being composed is dropped here; a caller that wants it kept must call unmarkText
    // first.
    marked_.reset();
    return View::resignFirstResponder();
}

bool TextField::replace(TextRange range, const std::string& text) {
    // The delegate is asked while the old text and selection are still in place. A refusal leaves
    // both as they were, and the targets hear nothing.
    if (delegate_ && !delegate_->shouldChangeCharactersInRange(*this, range, text)) return false;
    const size_t from = textFieldByteOffset(text_, range.location);
    const size_t to = textFieldByteOffset(text_, range.location + range.length);
    text_.replace(from, to - from, text);
    // The caret lands just after the inserted text and is set before the targets run, so an action
    // sees the new text and caret together.
    selection_ = TextRange{range.location + utf16Length(text), 0};
    sendEditingChanged();
    return true;
}

void TextField::insertText(const std::string& text) {
    marked_.reset();
    if (text.empty()) return;
    replace(selection_, text);
}

void TextField::pasteText(const std::string& text) {
    marked_.reset();
    if (text.empty() || replace(selection_, text)) return;
    // The field refused it whole: the longest run of whole characters it takes goes in.
    std::vector<size_t> ends;
    // Collects the byte offset at which each character ends, so ends[k - 1] is the length in bytes
    // of the first k characters.
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        at += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        ends.push_back(std::min(at, text.size()));
    }
    const auto takes = [&](size_t characters) {
        return !delegate_ || delegate_->shouldChangeCharactersInRange(*this, selection_, text.substr(0, ends[characters - 1]));
    };
    // Binary search for the longest prefix the delegate accepts, which relies on every shorter
    // prefix of an accepted one being accepted too. With 5 characters and room for 3, it tries 2
    // (yes), 3 (yes) and 4 (no), and ends at 3.
    size_t low = 0, high = ends.size() - 1;  // the whole (ends.size()) was refused
    while (low < high) {
        // Rounding up keeps the loop moving: with low 2 and high 3, rounding down would try 2
        // again forever.
        const size_t mid = (low + high + 1) / 2;
        if (takes(mid))
            low = mid;
        else
            high = mid - 1;
    }
    // The delegate is asked once more through replace, which makes the change; when not even one
    // character fits, nothing is inserted.
    if (low > 0) replace(selection_, text.substr(0, ends[low - 1]));
}

void TextField::deleteBackward() {
    marked_.reset();
    TextRange range = selection_;
    if (range.length == 0) {
        if (range.location == 0) return;
        // The character before the caret, whole.
        const size_t units = unitsOfCharacterBefore(range.location);
        range = TextRange{range.location - units, units};
    }
    replace(range, "");
}

void TextField::unmarkText() {
    if (!marked_) return;
    // Copied out before the reset, because insertText also clears the marked text and would
    // destroy the string it was given.
    const std::string composed = *marked_;
    marked_.reset();
    insertText(composed);
}

void TextField::returnKeyPressed() {
    // The delegate's answer is not used, and no line break goes into the text.
    if (delegate_) delegate_->textFieldShouldReturn(*this);
}

void TextField::sendEditingChanged() {
    // Works on a copy, so an action may add or remove targets without upsetting the loop. A target
    // removed meanwhile is still called this time.
    const std::vector<Target> targets = targets_;
    for (const Target& t : targets) {
        if (t.events & kEditingChanged) t.action();
    }
}

} // namespace host
