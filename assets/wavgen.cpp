// Writes the program's two sounds as 16-bit PCM mono RIFF WAVE files at 22050 Hz:
//   open.wav     the opening chime, two glasses touching (0.8 s)
//   butpush.wav  the click of a command button (60 ms)
// Usage: wavgen <folder>
// The sounds are computed, not recorded, so the build makes the same files every time.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds) {
    return Samples(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0);
}

double timeOf(std::size_t index) {
    return static_cast<double>(index) / kSampleRate;
}

// A struck glass: a sine with a few fainter overtones, a quick rise and a long decay. The
// overtone at 2.76 times the note is what makes it ring like glass rather than a bell.
void addGlassNote(Samples& out, double start, double frequency, double loudness) {
    struct Partial {
        double ratio, level, decay;
    };
    const Partial partials[] = {{1.0, 1.0, 0.24}, {2.0, 0.22, 0.12}, {2.76, 0.12, 0.07}};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i) - start;
        if (t < 0) continue;
        const double rise = std::min(1.0, t / 0.003);
        for (const Partial& p : partials) {
            out[i] += loudness * p.level * rise * std::exp(-t / p.decay) *
                      std::sin(2 * kPi * frequency * p.ratio * t);
        }
    }
}

// A button click: a short wooden knock over a breath of noise.
void addClick(Samples& out) {
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / double(1u << 24) * 2.0 - 1.0;
        const double rise = std::min(1.0, t / 0.0005);
        out[i] += rise * (std::exp(-t / 0.008) * std::sin(2 * kPi * 640.0 * t) +
                          0.35 * std::exp(-t / 0.0015) * noise);
    }
}

// Scales the loudest sample to `peak` and fades the last few milliseconds out, so that the
// sound ends on silence instead of a click.
void finish(Samples& out, double peak) {
    double loudest = 0;
    for (double s : out) loudest = std::max(loudest, std::abs(s));
    const std::size_t fade = std::min(out.size(), std::size_t{kSampleRate / 100});
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t left = out.size() - i;
        const double tail =
            left < fade ? static_cast<double>(left) / static_cast<double>(fade) : 1.0;
        out[i] = loudest > 0 ? out[i] / loudest * peak * tail : 0;
    }
}

void putLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool writeWave(const std::string& path, const Samples& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    putLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    putLittleEndian(bytes, 16, 4);               // size of the format chunk
    putLittleEndian(bytes, 1, 2);                // PCM
    putLittleEndian(bytes, 1, 2);                // mono
    putLittleEndian(bytes, kSampleRate, 4);      // samples a second
    putLittleEndian(bytes, kSampleRate * 2, 4);  // bytes a second
    putLittleEndian(bytes, 2, 2);                // bytes a sample
    putLittleEndian(bytes, 16, 2);               // bits a sample
    bytes += "data";
    putLittleEndian(bytes, dataSize, 4);
    for (double s : samples) {
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
        putLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

Samples openingChime() {
    Samples chime = silence(0.8);
    addGlassNote(chime, 0.0, 1046.5, 1.0);   // C6
    addGlassNote(chime, 0.11, 1568.0, 0.8);  // G6, the second glass
    finish(chime, 0.5);
    return chime;
}

Samples buttonClick() {
    Samples click = silence(0.06);
    addClick(click);
    finish(click, 0.45);
    return click;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wavgen <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    if (!writeWave(folder + "open.wav", openingChime()) ||
        !writeWave(folder + "butpush.wav", buttonClick())) {
        std::fprintf(stderr, "wavgen: cannot write the sounds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
