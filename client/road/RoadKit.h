// RoadKit: what a step of the headless road is (the screen it waits for, its settling, what it
// does after its screenshot, the key nodes it must show) and the tools every step file uses to
// find and tap nodes. The road itself (RunRoad) and each part's step files sit on it, so the
// step files need not know the road that runs them. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ge {
class Node;
}

class RoadKit {
public:
    // A node the screen must show, by what it is (for the failure line) and how it is found.
    struct KeyNode {
        std::string what;
        std::function<ge::Node*()> find;
    };
    struct Step {
        std::string name;                  // also the screenshot's name; "" takes none (and the
                                           // log names the step by its number and the one before)
        int settleFrames;                  // ready frames in a row before the screenshot
        std::function<bool()> ready;       // the screen the step waits for is up
        std::function<bool()> act;         // done once after the screenshot; false fails the road
        std::vector<KeyNode> keyNodes;     // each missing or hidden fails the step
        bool standIn = false;              // a blank stand-in screen: no content checks
        float settleSeconds = 0;           // seconds the ready frames must also take
        std::function<std::string()> failure = nullptr;  // while waiting: why the screen cannot come, or ""
    };

    // A tap (finger down and up) at the centre of the node, through the GL view's touch entry.
    static bool TapNode(ge::Node* node);
    // The first node under root (root itself included), depth first, that the test accepts.
    static ge::Node* FindNode(ge::Node* root, const std::function<bool(ge::Node*)>& test);
    // The first node of the class under the running scene; null without one.
    template <class T>
    static T* FindOnScene() {
        return static_cast<T*>(FindNode(RunningScene(), [](ge::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
    }
    static ge::Node* RunningScene();
    // Visible all the way up to the scene.
    static bool IsShown(ge::Node* node);

    // Frames a screen is usually left to settle (replies drawn, dialogs opened) before its
    // screenshot.
    static constexpr int kSettleFrames = 10;
};
