// bench_sprite3d: frames per second of 100 skinned 3D sprites of one 2,000-triangle model (a
// grid on a chain of 10 bones, every vertex blended from two of them) whose bones turn every
// frame, drawn through the engine into a 960 x 640 off-screen surface, beside a baseline of the
// same 100 sprites of the same grid without skin or bones, with the ratio skinned/rigid.
// Usage: bench_sprite3d [seconds per case]
#include <GLES2/gl2.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "2d/node/Node.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"

namespace {

// The grid is generated as text twice, once with blend weights and a bone chain and once without,
// and written with a small texture into a temporary folder. The parent then has each variant
// loaded, animated, timed and checked for coverage in a process of its own, and the rates come
// back through small files because those processes share no variables with it. The bone length
// ties the parts together: vertex weights, bind transforms, chain links and per-frame poses all
// derive from it, so they must change together. The parent deletes the files only after both cases
// have ended.
constexpr int kSprites = 100;
constexpr int kColumns = 50;  // quads across; 50 x 20 quads = 2,000 triangles
constexpr int kRows = 20;
constexpr int kBones = 10;
constexpr float kCell = 1.9f;  // points per column
// 50 columns of 1.9 points make a grid 95 points wide, so each of the 10 bones spans 9.5 points,
// or five columns.
constexpr float kBoneLength = kColumns * kCell / kBones;

// The matrix is listed column by column, so the x translation is the thirteenth number.
std::string matrixJson(float tx) {
    return "[1,0,0,0, 0,1,0,0, 0,0,1,0, " + std::to_string(tx) + ",0,0,1]";
}

// The model as JSON text: positions, normals, texture coordinates and (skinned) two bone
// weights per vertex; one part; bones b0 to b9 chained along x.
std::string modelJson(bool skinned) {
    std::string attributes =
        R"([{"size":3,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_POSITION"},)"
        R"({"size":3,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_NORMAL"},)"
        R"({"size":2,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_TEX_COORD"})";
    if (skinned) {
        attributes += R"(,{"size":4,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_BLEND_WEIGHT"},)"
                      R"({"size":4,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_BLEND_INDEX"})";
    }
    attributes += "]";
    std::string vertices;
    for (int r = 0; r <= kRows; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            // Rows are 3 points apart, so the grid is 95 x 60 points and fits the 96 x 64 spacing
            // runCase gives the sprites.
            const float x = c * kCell, y = r * 3.0f;
            char text[256];
            std::snprintf(text, sizeof(text), "%s%g,%g,0, 0,0,1, %g,%g", vertices.empty() ? "" : ",", x, y,
                          static_cast<double>(c) / kColumns, static_cast<double>(r) / kRows);
            vertices += text;
            if (skinned) {
                const float along = x / kBoneLength;
                // The clamp matters at the right edge: column 50 has x = 95 and along = 10, which
                // would name a bone past b9.
                const int bone = std::min(static_cast<int>(along), kBones - 1);
                const int next = std::min(bone + 1, kBones - 1);
                // The weight slides from a bone to the next along its length. Column 7 has x =
                // 13.3 and along = 1.4, giving bones 1 and 2 the weights 0.6 and 0.4. On the last
                // bone next equals bone, so the whole weight goes to the first slot.
                const float f = next == bone ? 0.0f : along - static_cast<float>(bone);
                std::snprintf(text, sizeof(text), ", %g,%g,0,0, %d,%d,0,0", 1.0 - f, static_cast<double>(f), bone, next);
                vertices += text;
            }
        }
    }
    std::string indices;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // A row holds 51 vertices, one more than its quads. The first quad has corners 0, 1,
            // 51 and 52 and becomes triangles 0,1,51 and 51,1,52, both counterclockwise.
            const int a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
            char text[96];
            std::snprintf(text, sizeof(text), "%s%d,%d,%d,%d,%d,%d", indices.empty() ? "" : ",", a, b, d, d, b, e);
            indices += text;
        }
    }
    // Both stay empty for the rigid model. The fragments carry their own leading commas, so the
    // JSON below is valid either way.
    std::string bonesOfPart, skeleton;
    if (skinned) {
        for (int i = 0; i < kBones; ++i) {
            // Each transform undoes its bone's rest position: b3 sits three links along at 28.5,
            // so it gets -28.5. In the rest pose the two cancel and the skinned grid matches the
            // rigid one.
            bonesOfPart += std::string(i ? "," : "") + R"({"node":"b)" + std::to_string(i) +
                           R"(","transform":)" + matrixJson(-kBoneLength * static_cast<float>(i)) + "}";
        }
        bonesOfPart = R"(,"bones":[)" + bonesOfPart + "]";
        // Built from the tip inwards: b9 comes first, and each earlier bone wraps the text so far
        // as its only child, leaving b0 outermost.
        for (int i = kBones - 1; i >= 0; --i) {
            const std::string children = skeleton.empty() ? "" : R"(,"children":[)" + skeleton + "]";
            skeleton = R"({"id":"b)" + std::to_string(i) + R"(","skeleton":true,"transform":)" +
                       matrixJson(i ? kBoneLength : 0.0f) + children + "}";
        }
        skeleton = "," + skeleton;
    }
    return R"({"version":"0.5","meshes":[{"attributes":)" + attributes + R"(,"vertices":[)" + vertices +
           R"(],"parts":[{"id":"grid","indices":[)" + indices + R"(]}]}],)" +
           R"("materials":[{"id":"skin","textures":[{"filename":"skin.png","type":"DIFFUSE",)" +
           R"("wrapModeU":"CLAMP","wrapModeV":"CLAMP"}]}],)" +
           R"("nodes":[{"id":"body","skeleton":false,"transform":)" + matrixJson(0) +
           R"(,"parts":[{"meshpartid":"grid","materialid":"skin")" + bonesOfPart + "}]}" + skeleton + "]}";
}

bool writeText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports errors that surface only when buffered data is flushed.
    return std::fclose(file) == 0 && written;
}

bool writeTexture(const std::string& path) {
    std::vector<unsigned char> texels;
    for (int i = 0; i < 16 * 16; ++i) texels.insert(texels.end(), {200, static_cast<unsigned char>(i), 90, 255});
    ge::Image* image = new ge::Image();
    const bool saved = image->initWithRawData(texels.data(), static_cast<ssize_t>(texels.size()), 16, 16, 8) &&
                       image->saveToFile(path, false);
    image->release();
    return saved;
}

// One case in its own process: exit code 0 when it drew and printed its rate.
// The rate is also left in rateFile for the parent's ratio.
int runCase(const std::string& path, bool skinned, double seconds, const std::string& rateFile) {
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    ge::Node* root = ge::Node::create();
    root->retain();
    std::vector<ge::Sprite3D*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        ge::Sprite3D* sprite = ge::Sprite3D::create(path);
        // The skeleton is checked here because the frame loop uses it without a null test.
        if (!sprite || (skinned && !sprite->getSkeleton())) {
            std::fprintf(stderr, "the model did not load\n");
            return 1;
        }
        // Ten sprites to a row: sprite 37 is in column 7, row 3, at (677, 194).
        sprite->setPosition(static_cast<float>(5 + (i % 10) * 96), static_cast<float>(2 + (i / 10) * 64));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    // The retain above keeps root alive through this, and root keeps its children, so the plain
    // pointers in sprites hold until root is released.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // Its address, the same for all bones and frames, is what goes along with each pose.
    const int tag = 0;
    const double fps = rawquads::framesPerSecond(
        [&](int frame) {
            if (skinned) {
                for (size_t s = 0; s < sprites.size(); ++s) {
                    ge::Skeleton3D* skeleton = sprites[s]->getSkeleton();
                    for (unsigned int b = 0; b < skeleton->getBoneCount(); ++b) {
                        // Each bone swings by at most 0.04 radians; the sprite and bone numbers
                        // shift the phase, so sprites differ and a bend travels along the chain.
                        const float angle = 0.04f * std::sin(0.05f * static_cast<float>(frame + s) + b);
                        // A unit quaternion about z takes the sine and cosine of half the angle.
                        const ge::Quaternion turn(0, 0, std::sin(angle / 2), std::cos(angle / 2));
                        // A state replaces the whole pose: the bone keeps its place on the chain.
                        ge::Bone3D* bone = skeleton->getBoneByIndex(b);
                        // These offsets must equal the link translations in modelJson, or the
                        // bones would leave the places the weights were computed for.
                        const ge::Vec3 place(bone->getParent() ? kBoneLength : 0.0f, 0, 0);
                        bone->storeAnimationState(&place, &turn, nullptr, &tag, 1);
                    }
                }
            }
            glClear(GL_COLOR_BUFFER_BIT);
            root->visit(renderer, ge::Mat4::IDENTITY, 0);
            renderer->render();
            // Waiting for GL to finish puts the drawing itself inside the measured frame.
            glFinish();
        },
        seconds);
    const double lit = rawquads::litFraction();
    std::printf("%s: %.1f frames per second (lit %.1f %%)\n", skinned ? "skinned" : "rigid", fps, lit * 100);
    writeText(rateFile, std::to_string(fps));
    root->release();
    enginebench::closeEngine(surface);
    // The sprites cover about two thirds of the surface.
    return lit > 0.4 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and so runs for the minimum of 0.5 seconds.
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/bench_sprite3d.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string base = std::string(dir) + "/";
    if (!writeText(base + "skinned.c3t", modelJson(true)) || !writeText(base + "rigid.c3t", modelJson(false))) return 1;
    // The texture is written with the engine's encoder, which needs no context.
    if (!writeTexture(base + "skin.png")) return 1;
    std::printf("%d sprites x %d triangles, %d bones\n", kSprites, 2 * kColumns * kRows, kBones);
    auto rateFile = [&](int skinned) { return base + (skinned ? "skinned.fps" : "rigid.fps"); };
    const bool passed = enginebench::eachInOwnProcess({0, 1}, [&](int skinned) {
        return runCase(base + (skinned ? "skinned.c3t" : "rigid.c3t"), skinned != 0, seconds, rateFile(skinned));
    });
    // Indexed by the same 0 and 1 as the cases. A rate that is absent or unreadable stays 0, and
    // without a rigid rate no ratio is printed; rates of 60 and 45 would print 0.75.
    double rates[2] = {0, 0};
    for (int skinned : {0, 1}) {
        if (FILE* file = std::fopen(rateFile(skinned).c_str(), "rb")) {
            if (std::fscanf(file, "%lf", &rates[skinned]) != 1) rates[skinned] = 0;
            std::fclose(file);
        }
        std::remove(rateFile(skinned).c_str());
    }
    if (rates[0] > 0) std::printf("skinned/rigid frames per second: %.2f\n", rates[1] / rates[0]);
    std::remove((base + "skinned.c3t").c_str());
    std::remove((base + "rigid.c3t").c_str());
    std::remove((base + "skin.png").c_str());
    // rmdir removes only an empty folder, so the files have to go first.
    rmdir(dir);
    return passed ? 0 : 1;
}
