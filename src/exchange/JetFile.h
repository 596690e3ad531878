#pragma once

#include <QString>

namespace vt::exchange {

// What the first page of a file says it is. A Jet file is known by its signature, never by
// the name it bears.
enum class JetSignature {
    None,  // not a Jet file: an SQLite cellar, or anything else
    Jet3,  // Access 97
    Jet4,  // Access 2000 to 2003
    Ace,   // Access 2007 and later (.accdb): the same family, a format not read here
};

JetSignature jetSignatureOf(const QString& path);

// True for a Jet 3 or Jet 4 file, the formats the conversion reads.
inline bool isJetCellar(JetSignature signature) {
    return signature == JetSignature::Jet3 || signature == JetSignature::Jet4;
}

}  // namespace vt::exchange
