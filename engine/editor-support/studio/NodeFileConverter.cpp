#include "studio/NodeFileConverter.h"

namespace studio {

NodeFileConverter* NodeFileConverter::getInstance() {
    static NodeFileConverter* instance = new NodeFileConverter();
    return instance;
}

} // namespace studio
