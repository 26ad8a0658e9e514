// Every kind of node the studio files name, in one list: the class name a node file or UI file
// gives, whose reader is <Name>Reader (made by name through the object factory), and the table
// its options are written in (void: UI files only). The loaders register the readers from it
// and the node-file verifier checks each kind's table from it, so a new kind is one line here.
#pragma once

#include <string>
#include <vector>

#define GE_STUDIO_READER_KINDS(KIND)               \
    KIND(Node, NodeOptionsRecord)                  \
    KIND(SingleNode, SingleNodeOptionsRecord)      \
    KIND(Sprite, SpriteOptionsRecord)              \
    KIND(Particle, ParticleOptionsRecord)          \
    KIND(GameMap, GameMapOptionsRecord)            \
    KIND(Widget, void)                             \
    KIND(Button, ButtonOptionsRecord)              \
    KIND(CheckBox, CheckBoxOptionsRecord)          \
    KIND(ImageView, ImageViewOptionsRecord)        \
    KIND(LoadingBar, LoadingBarOptionsRecord)      \
    KIND(Slider, SliderOptionsRecord)              \
    KIND(Text, TextOptionsRecord)                  \
    KIND(TextAtlas, TextAtlasOptionsRecord)        \
    KIND(TextBMFont, TextBMFontOptionsRecord)      \
    KIND(TextField, TextFieldOptionsRecord)        \
    KIND(Layout, LayoutOptionsRecord)              \
    KIND(ScrollView, ScrollViewOptionsRecord)      \
    KIND(ListView, ListViewOptionsRecord)          \
    KIND(PageView, PageViewOptionsRecord)

// The kinds the loader builds itself, each by its own reader's instance: a nested node file and
// a sound holder. Only their tables are checked from here.
#define GE_STUDIO_BUILT_IN_KINDS(KIND)             \
    KIND(ProjectNode, ProjectNodeOptionsRecord)    \
    KIND(SimpleAudio, ComAudioOptionsRecord)

namespace studio {

// Puts every reader of GE_STUDIO_READER_KINDS into the object factory under <Name>Reader; a
// second call adds nothing. Main thread only.
void registerReaderKinds();
// The class names of GE_STUDIO_READER_KINDS, in its order.
const std::vector<std::string>& readerKindNames();
// The readers that GE_STUDIO_READER_INSTANCE defined in the engine, by their factory names.
const std::vector<std::string>& definedReaders();

} // namespace studio
