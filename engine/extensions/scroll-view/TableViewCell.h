// ge::extension::TableViewCell: a node that a table view shows at one index; -1 means none
// (a cell waiting in the reuse queue). Main thread only.
#pragma once

#include <sys/types.h>

#include "2d/node/Node.h"

namespace ge {
namespace extension {

class TableViewCell : public Node {
public:
    // Public for scripts' new; create() is the usual way in.
    TableViewCell() = default;
    static TableViewCell* create();

    ssize_t getIdx() const { return idx; }
    void setIdx(ssize_t index) { idx = index; }
    void reset() { idx = -1; }

protected:
    ssize_t idx = -1;
};

} // namespace extension
} // namespace ge
