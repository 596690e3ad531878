#pragma once

#include <QDir>

#include "exchange/JetReader.h"

namespace vt::test {

// The child program that reads Jet files, where the build lays it: the test programs do not
// lie beside it, as the program's executables do.
inline exchange::JetReadLimits builtJetReadLimits() {
    exchange::JetReadLimits limits;
    limits.program = QDir(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"))
                         .filePath(QStringLiteral("vintrove-jet-read"));
    return limits;
}

// Jet files are read with these limits while it lives; then with the defaults again.
class JetReadLimitsInUse {
public:
    explicit JetReadLimitsInUse(const exchange::JetReadLimits& limits = builtJetReadLimits()) {
        exchange::setJetReadLimits(limits);
    }
    ~JetReadLimitsInUse() { exchange::setJetReadLimits({}); }
    JetReadLimitsInUse(const JetReadLimitsInUse&) = delete;
    JetReadLimitsInUse& operator=(const JetReadLimitsInUse&) = delete;
};

}  // namespace vt::test
