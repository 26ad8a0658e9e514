// The built-in shader sources. GLSL ES 1.00; the 2D sources also compile on desktop GL, hence
// their GL_ES sections.
#include "renderer/GEShaders.h"

#include <string>

namespace ge {
namespace shaders {

// [SECTION] 2D vertex sources

const char* const positionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Vertices already in eye space.
const char* const positionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = GE_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Passes a colour per vertex and no texture coordinate, to go with positionColorFrag. GE_MVPMatrix
// is used but not declared, here and in the other sources, so its declaration must be put ahead of
// the text before compiling.
const char* const positionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Needs no colour attribute. Its only varying is v_texCoord, which is what positionTextureFrag and
// positionTextureUColorFrag read; a fragment source that reads v_fragmentColor would not link with
// it.
const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One uniform colour replaces the colour attribute, yet it is passed on as v_fragmentColor, so
// positionColorFrag works with this source too. u_pointSize matters only when points are drawn; a
// uniform never set is 0, so it has to be given a value for them.
const char* const positionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The texture coordinate attribute is "a_texcoord" here, lower-case c, so it is not among the
// fixed locations.
const char* const positionLengthTextureColorVert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = GE_MVPMatrix * a_position;
}
)";

// [SECTION] 2D fragment sources

const char* const positionColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Writes the texel unchanged. The precision line is needed on ES, where fragment shaders have no
// default precision for float and the unqualified varying would not compile; desktop skips it
// through GL_ES.
const char* const positionTextureFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(GE_Texture0, v_texCoord);
}
)";

// Multiplies component by component: colour (1, 0.5, 0.5, 1) and texel (0.8, 0.8, 0.8, 1) give
// (0.8, 0.4, 0.4, 1). If both inputs are premultiplied by their alpha, the product is as well, so
// the blend function must suit the form of the inputs.
const char* const positionTextureColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(GE_Texture0, v_texCoord);
}
)";

// Takes only alpha from the texture, because an alpha-only texture samples as black in rgb and a
// plain product would lose the colour. Vertex alpha 0.5 with texel alpha 0.5 gives 0.25; rgb is
// not scaled by the texel, so the blend has to apply the alpha.
const char* const positionTextureA8ColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(GE_Texture0, v_texCoord).a);
}
)";

// The test looks at the texel's alpha before the vertex colour is applied, and an equal value is
// dropped. With a limit of 0.5, a texel at 0.5 is discarded while one at 0.6 stays, even if a
// vertex alpha of 0.5 then brings it to 0.3. Discarded fragments write neither depth nor stencil,
// so the shape can serve as a mask; a limit of 1 drops everything.
const char* const positionTextureColorAlphaTestFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float GE_alpha_value;

void main()
{
    vec4 texColor = texture2D(GE_Texture0, v_texCoord);
    if (texColor.a <= GE_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Tints the whole draw with one uniform, alpha included, so a change of colour needs no change to
// the vertices. It reads v_texCoord only.
const char* const positionTextureUColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(GE_Texture0, v_texCoord) * u_color;
}
)";

// The colour inside the unit circle of the texture coordinate, transparent black outside.
const char* const positionLengthTextureColorFrag = R"(
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The texture's alpha is a distance with the glyph edge at 0.5, not a coverage. smoothstep turns
// 0.46 to 0.54 into a soft edge: 0.46 gives 0, 0.48 about 0.16, 0.5 gives 0.5 and 0.54 gives 1. A
// larger width blurs the edge more. The text's alpha scales the result, and then the vertex colour
// does.
const char* const labelDistanceFieldNormalFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(GE_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Uses the edge ramp of labelDistanceFieldNormalFrag to mix from effect colour to text colour, and
// a wider ramp, mu, for the glow. The square root makes mu start at distance 0.25: at 0.36 the
// root is 0.6 and mu about 0.10, while alpha is still 0, so only a faint effect colour shows. From
// 0.54 on alpha is 1 and the text colour stands alone; up to 0.25 both are 0.
const char* const labelDistanceFieldGlowFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(GE_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

const char* const labelNormalFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(GE_Texture0, v_texCoord).a);
}
)";

// The glyph texture holds the font in alpha and the outline in red.
const char* const labelOutlineFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(GE_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// [SECTION] 3D sources

const char* const positionTexture3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main(void)
{
    gl_Position = GE_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Pieces shared by several 3D sources. Each joint is three vec4 rows of the palette; a weight
// is added only while the weights before it are above 0.
namespace {
// Has to follow the declarations of a_position, a_blendWeight and a_blendIndex, which its
// functions read. getSkinRows must run before skinnedPosition, since it fills the three global
// rows; joint 5 uses palette entries 15, 16 and 17, and indexes must stay within 0 to 59. The
// first weight is applied unconditionally, which initialises the rows. Weights are not normalised,
// so they should sum to 1, or the position is scaled. They must also be packed from the front:
// (0.7, 0, 0.3, 0) uses only the first.
const char* const kShaderSkinPalette = R"(
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

vec4 matrixPalette1;
vec4 matrixPalette2;
vec4 matrixPalette3;

void getSkinRows()
{
    float blendWeight = a_blendWeight[0];
    int matrixIndex = int(a_blendIndex[0]) * 3;
    matrixPalette1 = u_matrixPalette[matrixIndex] * blendWeight;
    matrixPalette2 = u_matrixPalette[matrixIndex + 1] * blendWeight;
    matrixPalette3 = u_matrixPalette[matrixIndex + 2] * blendWeight;

    blendWeight = a_blendWeight[1];
    if (blendWeight > 0.0) {
        matrixIndex = int(a_blendIndex[1]) * 3;
        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;

        blendWeight = a_blendWeight[2];
        if (blendWeight > 0.0) {
            matrixIndex = int(a_blendIndex[2]) * 3;
            matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
            matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
            matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;

            blendWeight = a_blendWeight[3];
            if (blendWeight > 0.0) {
                matrixIndex = int(a_blendIndex[3]) * 3;
                matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
                matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
                matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
            }
        }
    }
}

vec4 skinnedPosition()
{
    vec4 p = vec4(a_position, 1.0);
    return vec4(dot(p, matrixPalette1), dot(p, matrixPalette2), dot(p, matrixPalette3), 1.0);
}
)";

// Light positions and the varyings toward them, declared only for counts above 0.
const char* const kShaderLitVertexDeclarations = R"(
#define GE_ANY_LIGHT ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif

varying vec2 TextureCoordOut;

void setLightDirections(vec4 ePosition)
{
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
#endif
}
)";

// The light uniforms, the varyings and the lit colour of both lit fragment sources.
const char* const kShaderLitFragmentCommon = R"(
#define GE_ANY_LIGHT ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;

#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#if (MAX_POINT_LIGHT_NUM > 0)
varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if GE_ANY_LIGHT
varying mediump vec3 v_normal;
#endif
#else
varying vec2 TextureCoordOut;
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if GE_ANY_LIGHT
varying vec3 v_normal;
#endif
#endif

uniform vec4 u_color;

vec3 computeLighting(vec3 normalVector, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    float diffuse = max(dot(normalVector, lightDirection), 0.0);
    return lightColor * diffuse * attenuation;
}

#if GE_ANY_LIGHT
vec4 litColor()
{
    vec3 normal = normalize(v_normal);
    vec4 combinedColor = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 lightDirection = normalize(u_DirLightSourceDirection[i] * 2.0);
        combinedColor.xyz += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 ldir = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);
        combinedColor.xyz += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                             u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 ldir = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);
        vec3 vertexToSpotLightDirection = normalize(v_vertexToSpotLightDirection[i]);
        vec3 spotLightDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
        float spotCurrentAngleCos = dot(spotLightDirection, -vertexToSpotLightDirection);
        attenuation = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                 spotCurrentAngleCos) * attenuation;
        combinedColor.xyz += computeLighting(normal, vertexToSpotLightDirection, u_SpotLightSourceColor[i],
                                             attenuation);
    }
#endif
    return combinedColor;
}
#endif
)";

// The attributes come before the palette piece because GLSL needs names declared before use. The
// first literal is wrapped in std::string because two C strings cannot be joined with +. Texture y
// is flipped, so 0.25 becomes 0.75.
const std::string skinPositionTexture3DVertText = std::string(R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
)") + kShaderSkinPalette + R"(
void main()
{
    getSkinRows();
    gl_Position = GE_MVPMatrix * skinnedPosition();
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Works in eye space: the light vectors are light position minus ePosition, so the point and spot
// light positions must be given in eye space too. The MAX_..._LIGHT_NUM macros must be defined
// ahead of the text, as they size arrays and choose sections. v_normal is left at its interpolated
// length, and litColor normalises it per fragment.
const std::string positionNormalTexture3DVertText = std::string(R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)") + kShaderLitVertexDeclarations + R"(
#if GE_ANY_LIGHT
varying vec3 v_normal;
#endif

void main(void)
{
    vec4 ePosition = GE_MVMatrix * a_position;
    setLightDirections(ePosition);
#if GE_ANY_LIGHT
    v_normal = GE_NormalMatrix * a_normal;
#endif
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = GE_PMatrix * ePosition;
}
)";

// Skins first, then applies the same eye-space steps as the unskinned source. The normal gets w =
// 0 so that a joint's translation, kept in the fourth component of each row, drops out: with row
// (1, 0, 0, 5), normal (0, 0, 1) gives 0 in x, where w = 1 would give 5. The normal reuses the
// rows that getSkinRows filled, so that call must stay first.
const std::string skinPositionNormalTexture3DVertText = std::string(R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)") + kShaderSkinPalette + kShaderLitVertexDeclarations + R"(
varying vec3 v_normal;

void main()
{
    getSkinRows();
    vec4 ePosition = GE_MVMatrix * skinnedPosition();
    setLightDirections(ePosition);
#if GE_ANY_LIGHT
    vec4 n = vec4(a_normal, 0.0);
    vec3 skinnedNormal = vec3(dot(n, matrixPalette1), dot(n, matrixPalette2), dot(n, matrixPalette3));
    v_normal = GE_NormalMatrix * skinnedNormal;
#endif
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = GE_PMatrix * ePosition;
}
)";

const std::string litColor3DFragText = std::string(kShaderLitFragmentCommon) + R"(
void main(void)
{
#if GE_ANY_LIGHT
    gl_FragColor = u_color * litColor();
#else
    gl_FragColor = u_color;
#endif
}
)";

// The texel scales the lit colour and also the alpha, so its transparency carries through. The
// coordinate arrives already flipped by the vertex source.
const std::string litTexture3DFragText = std::string(kShaderLitFragmentCommon) + R"(
void main(void)
{
#if GE_ANY_LIGHT
    gl_FragColor = texture2D(GE_Texture0, TextureCoordOut) * u_color * litColor();
#else
    gl_FragColor = texture2D(GE_Texture0, TextureCoordOut) * u_color;
#endif
}
)";
} // namespace

// These pointers borrow the strings' buffers, so the strings must stay unmodified and be defined
// above them: initialisation within a file runs in order of definition. Unlike the plain literals,
// they are set while the program starts, so static initialisers elsewhere must not rely on them.
const char* const skinPositionTexture3DVert = skinPositionTexture3DVertText.c_str();
const char* const positionNormalTexture3DVert = positionNormalTexture3DVertText.c_str();
const char* const skinPositionNormalTexture3DVert = skinPositionNormalTexture3DVertText.c_str();
// Both lit fragment sources declare the varyings that the two lit vertex sources write, so either
// fits either, provided both stages get the same light counts; different counts would change the
// array sizes and break the link.
const char* const litColor3DFrag = litColor3DFragText.c_str();
const char* const litTexture3DFrag = litTexture3DFragText.c_str();

// Gives every fragment the same colour, with no light and no texture involved.
const char* const colorNormal3DFrag = R"(
#ifdef GL_ES
varying lowp vec4 DestinationColor;
#else
varying vec4 DestinationColor;
#endif
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = u_color;
}
)";

// Reads the TextureCoordOut that positionTexture3DVert and skinPositionTexture3DVert write, and
// ignores light, so it needs no light macros.
const char* const colorNormalTexture3DFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = texture2D(GE_Texture0, TextureCoordOut) * u_color;
}
)";

} // namespace shaders
} // namespace ge
