// Which shared libraries the built programs load, read from their ELF dynamic sections: the
// command line and the Jet reading child must start on Qt Core alone, which holds because
// they link only core libraries.

#include <elf.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "support/QtPrinters.h"

namespace vt {
namespace {

template <class T>
std::optional<T> readAt(const QByteArray& image, quint64 offset) {
    if (offset > quint64(image.size()) || quint64(image.size()) - offset < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, image.constData() + offset, sizeof(T));
    return value;
}

QString stringAt(const QByteArray& image, const Elf64_Shdr& table, quint64 index) {
    if (index >= table.sh_size || table.sh_offset + index >= quint64(image.size())) return {};
    return QString::fromLatin1(image.constData() + table.sh_offset + index);
}

// The DT_NEEDED names of a 64-bit little-endian ELF file, in their order; nothing when the
// file is not one or has no dynamic section.
std::optional<QStringList> neededLibraries(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray image = file.readAll();
    const auto header = readAt<Elf64_Ehdr>(image, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    for (quint16 i = 0; i < header->e_shnum; ++i) {
        const auto section =
            readAt<Elf64_Shdr>(image, header->e_shoff + quint64(i) * sizeof(Elf64_Shdr));
        if (!section) return std::nullopt;
        if (section->sh_type != SHT_DYNAMIC) continue;
        const auto strings = readAt<Elf64_Shdr>(
            image, header->e_shoff + quint64(section->sh_link) * sizeof(Elf64_Shdr));
        if (!strings) return std::nullopt;
        QStringList needed;
        for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= section->sh_size; at += sizeof(Elf64_Dyn)) {
            const auto entry = readAt<Elf64_Dyn>(image, section->sh_offset + at);
            if (!entry || entry->d_tag == DT_NULL) break;
            if (entry->d_tag == DT_NEEDED) needed << stringAt(image, *strings, entry->d_un.d_val);
        }
        return needed;
    }
    return std::nullopt;
}

// The Qt libraries among a program's needed ones, by module name ("Core", "Widgets").
std::optional<QStringList> qtModulesNeeded(const char* program) {
    const QString path = qEnvironmentVariable("VINTROVE_PROGRAM_DIR") + QLatin1Char('/') + program;
    const std::optional<QStringList> needed = neededLibraries(path);
    if (!needed) return std::nullopt;
    QStringList modules;
    for (const QString& library : *needed) {
        if (library.startsWith(QStringLiteral("libQt6"))) {
            modules << library.mid(6).section(QLatin1Char('.'), 0, 0);
        }
    }
    return modules;
}

struct ProgramModules {
    const char* program;
    QStringList modules;  // the Qt modules it needs, and no other
};

void PrintTo(const ProgramModules& expected, std::ostream* out) {
    *out << expected.program;
}

std::string programName(const ::testing::TestParamInfo<ProgramModules>& info) {
    std::string name = info.param.program;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class QtModulesTest : public ::testing::TestWithParam<ProgramModules> {};

TEST_P(QtModulesTest, ProgramNeedsOnlyItsQtModules) {
    const std::optional<QStringList> modules = qtModulesNeeded(GetParam().program);
    ASSERT_TRUE(modules.has_value()) << "no dynamic section read in " << GetParam().program;
    EXPECT_EQ(*modules, GetParam().modules);
}

INSTANTIATE_TEST_SUITE_P(CoreOnly, QtModulesTest,
                         ::testing::Values(ProgramModules{"vintrove-cli", {QStringLiteral("Core")}},
                                           ProgramModules{"vintrove-jet-read",
                                                          {QStringLiteral("Core")}}),
                         programName);

// The reading itself finds what the window program loads, so an empty answer above is the
// program's own.
TEST(DynamicSectionTest, WindowProgramNeedsWidgets) {
    const std::optional<QStringList> modules = qtModulesNeeded("vintrove");
    ASSERT_TRUE(modules.has_value());
    EXPECT_TRUE(modules->contains(QStringLiteral("Widgets"))) << modules->join(' ').toStdString();
    EXPECT_TRUE(modules->contains(QStringLiteral("Core"))) << modules->join(' ').toStdString();
}

}  // namespace
}  // namespace vt
