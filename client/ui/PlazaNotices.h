// PlazaNotices: the lobby data's notices as a toast in the middle of the screen the player is
// on. Main thread only.
#pragma once

#include "client/data/IPlazaNotices.h"

class PlazaNotices : public IPlazaNotices {
public:
    void ShowNotice(const std::string& text) override;
};
