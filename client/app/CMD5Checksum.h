// CMD5Checksum lives with the engine, whose hot update digests files with it; the client's
// callers keep this include.
#pragma once

#include "base/CMD5Checksum.h"
