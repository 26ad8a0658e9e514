// host::Pasteboard: the general pasteboard a paste reads. In a window its text is the window
// system's clipboard; without one it is what was last put on it. Main thread.
#pragma once

#include <string>

namespace host {

class Pasteboard {
public:
    // Past this a paste is refused: a one-line field holds far less.
    static constexpr size_t kMaxPasteBytes = 64 * 1024;

    static Pasteboard& general();
    // The clipboard's text as a one-line field takes it: valid UTF-8 with line breaks and tabs
    // turned to spaces and other control characters dropped; empty when there is none or it is
    // longer than kMaxPasteBytes.
    std::string string() const;
    void setString(const std::string& text) { stored_ = text; }
    // Nothing stored (a new process).
    void reset() { stored_.clear(); }

    // The one-line form of a text (see string()).
    static std::string forOneLine(const std::string& text);

private:
    Pasteboard() = default;
    std::string stored_;
};

} // namespace host
