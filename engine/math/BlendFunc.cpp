// ge::BlendFunc constants. The GL enum values are spelled out so this header needs no GL header.
#include "math/BlendFunc.h"

namespace ge {

namespace {
constexpr uint32_t kBlendZero = 0;                      // GL_ZERO
constexpr uint32_t kBlendOne = 1;                       // GL_ONE
constexpr uint32_t kBlendSrcAlpha = 0x0302;             // GL_SRC_ALPHA
constexpr uint32_t kBlendOneMinusSrcAlpha = 0x0303;     // GL_ONE_MINUS_SRC_ALPHA
} // namespace

const BlendFunc BlendFunc::DISABLE = {kBlendOne, kBlendZero};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {kBlendOne, kBlendOneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {kBlendSrcAlpha, kBlendOneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE = {kBlendSrcAlpha, kBlendOne};

} // namespace ge
