#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: reading the input and reporting a finding. A finding
// aborts, so libFuzzer keeps the input that shows it.
namespace vt::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Splits the input at its first 0xFF byte, which UTF-8 never holds: two texts from one
// input without giving up any character.
inline std::pair<QString, QString> twoTexts(const QByteArray& input) {
    const qsizetype split = input.indexOf('\xff');
    if (split < 0) return {QString::fromUtf8(input), QString()};
    return {QString::fromUtf8(input.left(split)), QString::fromUtf8(input.mid(split + 1))};
}

[[noreturn]] inline void finding(const char* what, const QString& detail) {
    std::fprintf(stderr, "FINDING: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

}  // namespace vt::fuzz
