// IPlazaNotices: what the lobby's data has to tell the player (a purchase's outcome, a payment
// that is not offered), said by the screens the application installs (IPlazaNotices::Install);
// without them the text is only logged. The data decides what to say, the screens how and where.
// Main thread only.
#pragma once

#include <string>

class IPlazaNotices {
public:
    // Installs notices (null for none) and returns those installed before.
    static IPlazaNotices* Install(IPlazaNotices* notices);
    // Tells the player through the installed notices.
    static void Tell(const std::string& text);

    virtual void ShowNotice(const std::string& text) = 0;

protected:
    ~IPlazaNotices() = default;
};
