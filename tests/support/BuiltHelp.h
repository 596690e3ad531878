#pragma once

#include <QHelpEngine>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "support/TempFolder.h"

namespace vt::test {

// The help as the build compiled it, opened read-only from a copy in a folder of its own,
// with its contents and index read in full.
class BuiltHelp {
public:
    BuiltHelp();

    // Whether the collection opened and its contents and index were read; why not, if not.
    bool isReady() const { return problem_.isEmpty(); }
    QString problem() const { return problem_; }

    // The names of the help's pages ("filemenu.html").
    QStringList pages() const;
    // The source of one page, empty when the help has no such page.
    QString page(const QString& name) const;
    // Every address of the contents, sections within pages included ("import.html#check").
    QStringList contents() const;
    QStringList keywords() const;
    // The addresses a keyword leads to.
    QStringList keywordTargets(const QString& keyword) const;
    // The address a help context number leads to; empty when none.
    QString contextTarget(int contextNumber) const;

    // "filemenu.html#x" of a qthelp address of this help.
    static QString address(const QUrl& url);

private:
    TempFolder folder_;
    std::unique_ptr<QHelpEngine> engine_;  // after the folder, so gone before it
    QString problem_;
};

}  // namespace vt::test
