// Writes the seeds of the sound-file targets: OUTPUT/Audio<Kind>FileFuzz/<seed>. Short tones
// encoded by libsndfile (the codecs need an encoder; the other targets' seeds come from
// tools/gen_fuzz_seeds.py), WAV files with repeated chunks and lying sizes, headers stating a
// rate no output plays or hours of samples that are not there, and files of one kind under
// another kind's name.
//     fuzz_sound_seeds OUTPUT
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Appends the low bytes of value, lowest first, which is the order WAV fields use: put(out,
// 0xFFFE, 2) adds FE then FF. The shift limits bytes to 4, the width of value.
void put(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Reads exactly four characters of id, hence the trailing space in "fmt ". A negative statedSize
// means the true body size; another value is written as it stands, so the header can promise more
// than follows. An odd body gets a zero pad byte, which the stated size doesn't count.
Bytes chunk(const char* id, const Bytes& body, long statedSize = -1) {
    Bytes out(id, 4);
    put(out, statedSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(statedSize), 4);
    out += body;
    if (body.size() & 1) out.push_back(0);
    return out;
}

// Builds the 16-byte format body; the byte rate and block size are derived, so they agree with the
// other fields. Two channels of 16 bits at 22050 give a block of 4 bytes and 88200 bytes a second.
// Tag 1 is PCM and 3 is float.
Bytes fmtBody(int channels, uint32_t rate, int bits, int tag = 1) {
    Bytes fmt;
    put(fmt, static_cast<uint32_t>(tag), 2);
    put(fmt, static_cast<uint32_t>(channels), 2);
    put(fmt, rate, 4);
    put(fmt, rate * static_cast<uint32_t>(channels * bits / 8), 4);
    put(fmt, static_cast<uint32_t>(channels * bits / 8), 2);
    put(fmt, static_cast<uint32_t>(bits), 2);
    return fmt;
}

// The size field covers "WAVE" and the chunks but not the 8 bytes before it: a 24-byte fmt chunk
// and a 1208-byte data chunk state 1236.
Bytes riff(const Bytes& chunks, const char* magic = "RIFF") {
    Bytes out(magic, 4);
    put(out, static_cast<uint32_t>(4 + chunks.size()), 4);
    return out + "WAVE" + chunks;
}

// A sine of about 90 bytes a cycle, swinging between -60 and 60. The bytes are the same whatever
// sample layout the header then claims for them.
Bytes samples(size_t bytes) {
    Bytes out;
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(std::lround(60 * std::sin(i * 0.07))));
    return out;
}

// A tone encoded by libsndfile into a temporary file, read back; empty when this libsndfile
// cannot write the format.
Bytes encoded(int format, int channels, int rate, int frames) {
    // mkstemp fills in the X characters, so name must be a writable array and holds the real path
    // afterwards.
    char name[] = "/tmp/ge-sound-seed-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return Bytes();
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    Bytes out;
    // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it too.
    if (SNDFILE* sf = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE)) {
        std::vector<short> pcm(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(6000 * std::sin(i * 0.03));
        // Counts frames, not single values: pcm holds frames times channels, interleaved.
        sf_writef_short(sf, pcm.data(), frames);
        // Must come before the read below, since closing writes out the encoder's remaining data
        // and completes the headers.
        sf_close(sf);
        std::ifstream in(name, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reached whether or not the encoder opened, so no temporary file stays behind.
    remove(name);
    return out;
}

// The FLAC file with its STREAMINFO total of samples replaced (36 bits from byte 21).
Bytes withFlacTotal(Bytes flac, uint64_t total) {
    // Byte 25 is the last one patched, so 26 bytes are needed. Anything else, such as the empty
    // result of a failed encoding, comes back unchanged.
    if (flac.size() < 26 || flac.compare(0, 4, "fLaC") != 0) return flac;
    // The upper half of this byte belongs to the bits-per-sample field and is kept; the lower half
    // takes the top 4 bits of the total. For 900000000 (0x35A4E900) these are 0 and the next four
    // bytes become 35 A4 E9 00, over 11 hours at 22050 Hz.
    flac[21] = static_cast<char>((flac[21] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) flac[22 + i] = static_cast<char>(total >> (24 - 8 * i));
    return flac;
}

// The FLAC file with its STREAMINFO rate replaced (20 bits from byte 18).
Bytes withFlacRate(Bytes flac, uint32_t rate) {
    if (flac.size() < 26 || flac.compare(0, 4, "fLaC") != 0) return flac;
    // The rate is stored high bits first: 655350 is 0x9FFF6, giving 9F, FF and a 6 in the upper
    // half of byte 20. The lower half of that byte holds the channel count and the start of the
    // sample size, so it is kept.
    flac[18] = static_cast<char>(rate >> 12);
    flac[19] = static_cast<char>(rate >> 4);
    flac[20] = static_cast<char>((flac[20] & 0x0F) | ((rate & 0x0F) << 4));
    return flac;
}

// An empty seed counts as success and creates no file; a path that cannot be opened returns false.
bool write(const std::string& path, const Bytes& bytes) {
    if (bytes.empty()) return true;  // a codec this libsndfile lacks gives no seed
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_sound_seeds OUTPUT\n");
        return 2;
    }
    // 1200 divides evenly into the 1, 2 and 4-byte blocks of the WAV headers below.
    const Bytes pcm = samples(1200);
    const Bytes wavMono8 = riff(chunk("fmt ", fmtBody(1, 11025, 8)) + chunk("data", pcm));
    const Bytes flac = encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 3000);
    const Bytes ogg = encoded(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 3000);
    const Bytes mp3 = encoded(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, 3000);

    // Extends the 16-byte body to 40: the extension size 22, then 16 valid bits, a speaker mask of
    // 3 (front left and right) and a 16-byte GUID.
    Bytes extensible = fmtBody(2, 44100, 16, 0xFFFE);
    put(extensible, 22, 2);
    put(extensible, 16, 2);
    put(extensible, 3, 4);
    put(extensible, 1, 2);  // the sub-format GUID starts with the PCM tag
    // The explicit length is needed because the literal starts with a zero byte, where a plain C
    // string would end.
    extensible += Bytes("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);

    // Target folder, then file name, then content. All encoding is finished here before the first
    // file is written.
    const std::map<std::string, std::map<std::string, Bytes>> targets = {
        {"AudioWavFileFuzz",
         {
             {"mono8.wav", wavMono8},
             {"stereo16.wav", riff(chunk("fmt ", fmtBody(2, 22050, 16)) + chunk("data", pcm))},
             {"rifx.wav", riff(chunk("fmt ", fmtBody(1, 44100, 16)) + chunk("data", pcm), "RIFX")},
             {"extensible.wav", riff(chunk("fmt ", extensible) + chunk("data", pcm))},
             {"float.wav", riff(chunk("fmt ", fmtBody(1, 8000, 32, 3)) + chunk("data", pcm))},
             {"repeated-chunks.wav", riff(chunk("LIST", "INFOxxxx") + chunk("fmt ", fmtBody(1, 8000, 8)) +
                                          chunk("fmt ", fmtBody(2, 96000, 16)) + chunk("data", pcm) +
                                          chunk("data", pcm))},
             {"data-states-more.wav", riff(chunk("fmt ", fmtBody(1, 11025, 8)) + chunk("data", pcm, 0x7FFFFFF0))},
             {"rate-no-output-plays.wav", riff(chunk("fmt ", fmtBody(1, 0x7FFFFFFF, 16)) + chunk("data", pcm))},
             {"flac-named-wav", flac},
             {"encoded.ogg-named-wav", ogg},
         }},
        {"AudioFlacFileFuzz",
         {
             {"mono.flac", flac},
             {"stereo.flac", encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 44100, 2000)},
             {"states-hours.flac", withFlacTotal(flac, 900000000)},
             {"states-no-samples.flac", withFlacTotal(flac, 0)},
             {"rate-no-output-plays.flac", withFlacRate(flac, 655350)},
             {"wav-named-flac", wavMono8},
         }},
        {"AudioOggFileFuzz",
         {
             {"mono.ogg", ogg},
             {"stereo.ogg", encoded(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 4000)},
             {"flac-in-ogg.ogg", encoded(SF_FORMAT_OGG | SF_FORMAT_FLAC, 1, 8000, 1000)},
             {"twice.ogg", ogg + ogg},
             {"wav-named-ogg", wavMono8},
         }},
        {"AudioMp3FileFuzz",
         {
             {"mono.mp3", mp3},
             {"stereo.mp3", encoded(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 4000)},
             {"twice.mp3", mp3 + mp3},
             {"wav-named-mp3", wavMono8},
         }},
    };
    const std::string root = argv[1];
    // The result is ignored because the folder may already exist. Only the last level is created,
    // so a missing parent shows up as a failed write below.
    mkdir(root.c_str(), 0755);
    for (const auto& target : targets) {
        const std::string folder = root + "/" + target.first;
        mkdir(folder.c_str(), 0755);
        for (const auto& seed : target.second) {
            if (!write(folder + "/" + seed.first, seed.second)) {
                fprintf(stderr, "fuzz_sound_seeds: cannot write %s/%s\n", folder.c_str(), seed.first.c_str());
                return 1;
            }
        }
    }
    return 0;
}
