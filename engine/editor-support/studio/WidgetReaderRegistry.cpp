// The widget readers and widget classes registered by class name in the object factory.
#include "studio/WidgetReaderRegistry.h"

#include <string>

#include "base/ObjectFactory.h"
#include "studio/ButtonReader.h"
#include "studio/CheckBoxReader.h"
#include "studio/ImageViewReader.h"
#include "studio/LayoutReader.h"
#include "studio/ListViewReader.h"
#include "studio/LoadingBarReader.h"
#include "studio/PageViewReader.h"
#include "studio/ScrollViewReader.h"
#include "studio/SliderReader.h"
#include "studio/TextAtlasReader.h"
#include "studio/TextBMFontReader.h"
#include "studio/TextFieldReader.h"
#include "studio/TextReader.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIImageView.h"
#include "ui/UIListView.h"
#include "ui/UILoadingBar.h"
#include "ui/UIPageView.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"
#include "ui/UITextAtlas.h"
#include "ui/UITextBMFont.h"
#include "ui/UITextField.h"

namespace studio {

namespace {

// Fills the object factory's table of creators: registerWidgetReaders hands each class name and
// its createInstance function to add, which packs the two into a TypeInfo and registers it. No
// reader or widget is made here, as only function addresses are stored. The registration has to
// run before the first lookup of these names, since a name that is not in the factory yet has no
// creator.
void add(const std::string& name, ge::ObjectFactory::Instance creator) {
    ge::ObjectFactory::TypeInfo type;
    type.className = name;
    type.creator = creator;
    ge::ObjectFactory::getInstance()->registerType(type);
}

} // namespace

// The strings are lookup keys that must match the names asked for elsewhere, so renaming a C++
// class must leave its string alone. A new widget type needs a line in each group, one for its
// reader and one for the widget itself.
void registerWidgetReaders() {
    add("ButtonReader", &ButtonReader::createInstance);
    add("CheckBoxReader", &CheckBoxReader::createInstance);
    add("SliderReader", &SliderReader::createInstance);
    add("ImageViewReader", &ImageViewReader::createInstance);
    add("LoadingBarReader", &LoadingBarReader::createInstance);
    add("TextAtlasReader", &TextAtlasReader::createInstance);
    add("TextReader", &TextReader::createInstance);
    add("TextBMFontReader", &TextBMFontReader::createInstance);
    add("TextFieldReader", &TextFieldReader::createInstance);
    add("LayoutReader", &LayoutReader::createInstance);
    add("PageViewReader", &PageViewReader::createInstance);
    add("ScrollViewReader", &ScrollViewReader::createInstance);
    add("ListViewReader", &ListViewReader::createInstance);

    add("Button", &ge::ui::Button::createInstance);
    add("CheckBox", &ge::ui::CheckBox::createInstance);
    add("ImageView", &ge::ui::ImageView::createInstance);
    add("Text", &ge::ui::Text::createInstance);
    add("TextAtlas", &ge::ui::TextAtlas::createInstance);
    add("TextBMFont", &ge::ui::TextBMFont::createInstance);
    add("LoadingBar", &ge::ui::LoadingBar::createInstance);
    add("Slider", &ge::ui::Slider::createInstance);
    add("TextField", &ge::ui::TextField::createInstance);
    // Neither UILayout.h nor UIScrollView.h is included above, so Layout and ScrollView are
    // declared through one of the other headers; dropping an include that looks spare can break
    // these lines.
    add("Layout", &ge::ui::Layout::createInstance);
    add("ListView", &ge::ui::ListView::createInstance);
    add("PageView", &ge::ui::PageView::createInstance);
    add("ScrollView", &ge::ui::ScrollView::createInstance);
}

} // namespace studio
