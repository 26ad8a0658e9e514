// Synthesises the lobby's sounds into the resource tree: the plaza and room music (short
// loops) and the click and horn effects, as MP3 through libsndfile's encoder.
//     gen_lobby_sounds OUTPUT_DIR
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A soft plucked tone: a few harmonics under a fast attack and an exponential decay.
double pluck(double hz, double t) {
    if (t < 0) return 0;
    const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t);
    return env * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t) + 0.1 * std::sin(6 * kPi * hz * t));
}

// Arpeggios over a chord progression, one chord a bar of 2 s; left and right a little apart
// so the stereo is heard.
std::vector<short> music(const std::vector<std::vector<int>>& chords, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<short> out(static_cast<size_t>(frames) * 2);
    const double step = 0.25;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        double left = 0, right = 0;
        // The notes still sounding: this step's and the three before.
        const int now = static_cast<int>(t / step);
        for (int n = std::max(0, now - 3); n <= now; ++n) {
            const std::vector<int>& chord = chords[(n / 8) % chords.size()];
            const int note = chord[n % chord.size()];
            const double v = pluck(noteHz(note), t - n * step);
            (n % 2 ? left : right) += 0.7 * v;
            (n % 2 ? right : left) += 0.3 * v;
        }
        // A quiet bass on the chord's root.
        const std::vector<int>& chord = chords[(now / 8) % chords.size()];
        const double bass = 0.25 * std::sin(2 * kPi * noteHz(chord[0] - 24) * t);
        out[2 * f] = static_cast<short>(6000 * (left + bass));
        out[2 * f + 1] = static_cast<short>(6000 * (right + bass));
    }
    return out;
}

std::vector<short> click() {
    const int frames = kRate / 16;
    std::vector<short> out(frames);
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        out[f] = static_cast<short>(14000 * std::exp(-60.0 * t) * std::sin(2 * kPi * 1800 * t));
    }
    return out;
}

std::vector<short> horn() {
    const int frames = kRate * 6 / 10;
    std::vector<short> out(frames);
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const double env = std::min(1.0, t / 0.03) * std::min(1.0, (0.6 - t) / 0.1);
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * 349.2 * h * t) / h + 0.6 * std::sin(2 * kPi * 440.0 * h * t) / h;
        out[f] = static_cast<short>(5000 * env * v);
    }
    return out;
}

bool writeMp3(const std::string& path, const std::vector<short>& samples, int channels) {
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) {
        std::fprintf(stderr, "gen_lobby_sounds: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_short(sf, samples.data(), frames) == frames;
    return sf_close(sf) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_lobby_sounds OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // Semitones from A4: C major - A minor - F major - G major, and A minor - F - C - E.
    const std::vector<std::vector<int>> plaza = {{-9, -5, -2, 3}, {0, 3, 7, 12}, {-4, 0, 3, 8}, {-2, 2, 5, 10}};
    const std::vector<std::vector<int>> room = {{0, 3, 7, 12}, {-4, 0, 3, 8}, {-9, -5, -2, 3}, {-5, -1, 2, 7}};
    const bool ok = writeMp3(dir + "bg_plaza.mp3", music(plaza, 8.0), 2) &&
                    writeMp3(dir + "bg_room.mp3", music(room, 8.0), 2) &&
                    writeMp3(dir + "effect_click_1.mp3", click(), 1) && writeMp3(dir + "effect_horn.mp3", horn(), 1);
    return ok ? 0 : 1;
}
