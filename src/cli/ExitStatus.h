#pragma once

// The exit statuses of vintrove-cli and vintrove-cli-draw, the same for every command, so a
// script reads any of them alike: 0 all went as asked, 2 nothing was done, and 1 between.
namespace vt::cli {

// Unscoped so that a command's status is still the int that main returns.
enum ExitStatus : int {
    // The command did all it was asked (a sound cellar for check).
    kDone = 0,
    // The command ran but did not get all it set out to, and says why on standard error or
    // in what it prints: a damaged cellar (check), bottles that could not be read (repair),
    // a backup not copied to DIR, rows with problems (import), columns or values left out
    // (convert), output cut short. For query, sample and report, whose work is one piece,
    // it is their failure: no cellar to query, no sample made, no report written.
    kFellShort = 1,
    // The command refused (a wrong argument, a file it will not touch, a cellar it cannot
    // open) and changed nothing.
    kRefused = 2,
};

}  // namespace vt::cli
