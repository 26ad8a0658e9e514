// IPlazaNavigation: what the plaza's dialogs (the user centre, the shop, the daily sign-in)
// tell the plaza under them: a new face, the opened sign-in chest, an invitation to share. The
// plaza hands itself to each dialog it opens, and a dialog hands it on to those it opens in
// turn, so no dialog looks for "the current plaza". Main thread only.
#pragma once

class IPlazaNavigation {
public:
    // The own face changed (the user centre saved a new one).
    virtual void RefreshFace() = 0;
    // 1 shows the opened chest, 0 the closed one.
    virtual void SetChestBoxOpened(int opened) = 0;
    // Shares the invitation; false when the share plugin is not ready.
    virtual bool Share() = 0;

protected:
    ~IPlazaNavigation() = default;
};
