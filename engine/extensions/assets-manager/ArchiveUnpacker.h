// Unpacking a downloaded zip archive into a folder, for both hot-update managers. Bounded by the
// bytes it really inflates: an entry at most ZipUtils::getMaxInflateSize() (GE_MAX_INFLATE_SIZE),
// the whole at most getMaxArchiveSize() (GE_MAX_ARCHIVE_SIZE). All or nothing: entries are
// written beside their targets and put in place only once the whole archive has unpacked, so a
// refused or damaged archive leaves no partial file and the files it would replace as they were.
// Any thread; a long unpack belongs on a worker.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace ge {
namespace extension {

constexpr size_t kDefaultMaxArchiveSize = size_t(1) << 30;
size_t getMaxArchiveSize();
void setMaxArchiveSize(size_t bytes);  // 0 restores the setting's default

// Unpacks `zip` into `destination` (ending with a separator). False, with a warning naming the
// archive and the cause, when it cannot be read, an entry would leave the folder, a size bound is
// passed, a file cannot be written, or `stopping` answers true.
bool unpackArchive(const std::string& zip, const std::string& destination,
                   const std::function<bool()>& stopping = {});

} // namespace extension
} // namespace ge
