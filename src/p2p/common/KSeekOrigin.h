#pragma once

namespace common {

// Where a seek offset counts from; shared by the memory and the file stream.
enum KSeekOrigin { SO_BEGIN = 0, SO_CURRENT = 1, SO_END = 2 };

} // namespace common
