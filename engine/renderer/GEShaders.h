// The source texts of the built-in shader programs (the program cache builds them). The
// precision line and the built-in uniform declarations are put in front by ge::GLProgram; the
// lit sources expect the light-count defines in front of them as well. Constant data.
#pragma once

namespace ge {
namespace shaders {

// Vertex sources.
extern const char* const positionTextureColorVert;         // V-PTC
extern const char* const positionTextureColorNoMVPVert;    // V-PTC-P
extern const char* const positionColorVert;                // V-PC
extern const char* const positionTextureVert;              // V-PT
extern const char* const positionUColorVert;               // V-UCOLOR
extern const char* const positionLengthTextureColorVert;   // V-PLTC
extern const char* const positionTexture3DVert;            // V-3D
extern const char* const skinPositionTexture3DVert;        // V-3D-SKIN
extern const char* const positionNormalTexture3DVert;      // V-3D-LIT
extern const char* const skinPositionNormalTexture3DVert;  // V-3D-SKIN-LIT

// Fragment sources.
extern const char* const positionColorFrag;                // F-COLOR
extern const char* const positionTextureFrag;              // F-PT
extern const char* const positionTextureColorFrag;         // F-PTC
extern const char* const positionTextureA8ColorFrag;       // F-A8
extern const char* const positionTextureColorAlphaTestFrag;  // F-ALPHATEST
extern const char* const positionTextureUColorFrag;        // F-PT-UCOLOR
extern const char* const positionLengthTextureColorFrag;   // F-PLTC
extern const char* const labelDistanceFieldNormalFrag;     // F-DF
extern const char* const labelDistanceFieldGlowFrag;       // F-DFGLOW
extern const char* const labelNormalFrag;                  // F-LABEL
extern const char* const labelOutlineFrag;                 // F-OUTLINE
extern const char* const colorNormal3DFrag;                // F-3D-COLOR
extern const char* const colorNormalTexture3DFrag;         // F-3D-TEX
extern const char* const litColor3DFrag;                   // F-3D-LIT-COLOR
extern const char* const litTexture3DFrag;                 // F-3D-LIT-TEX

} // namespace shaders
} // namespace ge
