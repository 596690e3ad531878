#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// Standard output of both programs. Everything they print there goes through here, so that
// a write that fails (a full disk, /dev/full, a closed output) is never taken for success.
namespace vt::cli {

// Unbuffered: what a write returns is what the system said.
QIODevice& standardOutput();

// False once a write to standard output has failed; nothing more is written after that.
bool writeOut(QByteArrayView bytes);
// True once a write to standard output has failed: checkedExit will say so.
bool outputFailed();
// The text in the locale's encoding and a line's end, as a message is printed.
bool printLine(const QString& text);

// The exit status of a command that gave `status`, once its output is checked: when a write
// to standard output failed, says so on standard error with the system's reason and gives
// 2 when nothing reached the output, 1 when a part did (a larger `status` stands).
int checkedExit(int status);

}  // namespace vt::cli
