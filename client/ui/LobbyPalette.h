// The lobby's colours, named once: every screen's texts and boxes take theirs from here, so a
// change of one colour is one line. Main thread only (plain constants).
#pragma once

#include "math/Color.h"

constexpr ge::Color4B kLobbyDarkBrown(72, 36, 11, 255);     // dialog texts on light panels
constexpr ge::Color4B kLobbyDeepBrown(64, 33, 12, 255);     // list rows, chat phrases
constexpr ge::Color4B kLobbyBoxBrown(120, 81, 55, 255);     // text typed into boxes, placeholders
constexpr ge::Color4B kLobbyCream(255, 233, 173, 255);      // values on dark panels
constexpr ge::Color4B kLobbyGold(255, 203, 22, 255);        // headlines and names on dark panels
constexpr ge::Color4B kLobbyPeach(255, 196, 133, 255);      // captions and notices on dark panels
constexpr ge::Color4B kLobbyPale(254, 227, 205, 255);       // toasts and waiting texts
constexpr ge::Color4B kLobbyRed(222, 7, 7, 255);            // amounts and warnings
constexpr ge::Color4B kLobbyTitleBrown(55, 28, 10, 255);    // titles on the plaza's and room's top bars
constexpr ge::Color4B kLobbyNameGold(255, 198, 0, 255);     // the player's own name, ranked names

// The same without alpha, for boxes and rich text that take a Color3B.
constexpr ge::Color3B lobbyColour3(const ge::Color4B& c) { return ge::Color3B(c.r, c.g, c.b); }
