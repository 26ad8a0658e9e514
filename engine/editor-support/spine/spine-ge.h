// The skeleton kit as the skeleton nodes use it: every kit header in one include. The glue the
// kit calls back (page textures through the texture cache, files through the file utilities)
// is declared in spine/kit/Memory.h and defined in spine-ge.cpp. Main thread only.
#pragma once

#include "spine/kit/Animation.h"
#include "spine/kit/AnimationState.h"
#include "spine/kit/AnimationStateData.h"
#include "spine/kit/Atlas.h"
#include "spine/kit/Attachment.h"
#include "spine/kit/Memory.h"
#include "spine/kit/Skeleton.h"
#include "spine/kit/SkeletonData.h"
#include "spine/kit/SkeletonJson.h"
