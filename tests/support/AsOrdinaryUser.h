#pragma once

#include <QString>
#include <functional>

namespace vt::test {

// Checks about file permissions mean nothing to the superuser, who reads and writes any
// file; the tests often run as root (in containers and chroots with no other user set up).
// These helpers run such a check with the rights of the ordinary user `nobody` there.

// When this program is the superuser, gives `path` and everything under it to the user
// the checks run as, so that the check sees the files as their owner would (symbolic
// links are changed themselves, never what they point at), and lets others pass through
// the folders above it. Elsewhere it does nothing.
// False, with the reason added as a test failure, when a file could not be given.
bool giveToOrdinaryUser(const QString& path);

// Runs `check`, whose gtest assertions are the verdict. Not being the superuser, in this
// process. As root, in a child process that has first become `nobody`; the child's
// failures are printed by the child and come back as one failure of this test; a check
// that skips makes this test skip. When root may not change its user here (no such
// right in this container), the test skips with the reason; when it should have been
// able to and could not, the test fails.
void asOrdinaryUser(const std::function<void()>& check);

}  // namespace vt::test
