// studio::WidgetReaderProtocol: what every widget reader offers the readers of the two older
// carriers: apply a widget's old UI JSON options object, or its options node of a 1.x binary
// file. Main thread only.
#pragma once

#include <string>

#include <rapidjson/fwd.h>

namespace ge {
namespace ui {
class Widget;
}
} // namespace ge

namespace studio {

class BinaryLoader;
struct stExpBinaryNode;

class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;

    // filePrefix is the folder of the document being read, up to and including its last "/",
    // or empty: plain-file resources and font files next to the document are found under it.
    virtual void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                    const std::string& filePrefix) = 0;
    // options is a node of a document bound to loader.
    virtual void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                      const stExpBinaryNode* options, const std::string& filePrefix) = 0;
};

} // namespace studio
