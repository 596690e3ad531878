/*
 * Wraps the process's standard output in one descriptor device, opened unbuffered for writing on
 * first use, so each write's result is the system's answer. writeOut and printLine report short
 * writes, and checkedExit reads the device's recorded system error as a command ends, prints it on
 * standard error and raises the status.
 */
#include "cli/StandardOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/ExitStatus.h"
#include "platform/FileOps.h"

namespace vt::cli {
namespace {

platform::DescriptorDevice& device() {
    // Never destroyed: it is the last thing a command checks before it ends.
    static auto* out = new platform::DescriptorDevice(STDOUT_FILENO);
    return *out;
}

}  // namespace

QIODevice& standardOutput() {
    platform::DescriptorDevice& out = device();
    if (!out.isOpen()) out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return out;
}

bool writeOut(QByteArrayView bytes) {
    return standardOutput().write(bytes.data(), bytes.size()) == bytes.size();
}

bool outputFailed() {
    return device().systemError() != 0;
}

bool printLine(const QString& text) {
    return writeOut(text.toLocal8Bit() + '\n');
}

int checkedExit(int status) {
    const platform::DescriptorDevice& out = device();
    if (out.systemError() == 0) return status;
    std::fprintf(stderr, "vintrove-cli: the output could not be written: %s\n",
                 out.errorString().toLocal8Bit().constData());
    // Example: a command returning 0 after some bytes went out gives kFellShort; nothing written
    // gives kRefused; a larger status from the command is kept by max.
    return std::max(status, out.bytesWritten() > 0 ? int(kFellShort) : int(kRefused));
}

}  // namespace vt::cli
